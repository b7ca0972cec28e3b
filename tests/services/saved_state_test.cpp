// The typed services over the save: a save written by any earlier build reads the same
// through them (same keys, same formats), and the rules that moved into them — the novice
// order's states, the offer's clock, the spin count — hold as the screens relied on.
#include <gtest/gtest.h>

#include <string>

#include "platform/drivers/store/key_value_store.h"
#include "platform/time/date_time.h"
#include "services/account_ids.h"
#include "services/bound_email.h"
#include "services/level_progress.h"
#include "services/novice_offer.h"
#include "services/player_service.h"
#include "services/spin_state.h"
#include "services/stored_keys.h"
#include "services/tree_progress.h"
#include "support/game_test.h"

namespace dg {
namespace {

using SavedStateTest = testing::GameTest;

// Writes the raw keys straight into the store and reads them back through the services, so a
// renamed key or a changed format in a service fails here.
TEST_F(SavedStateTest, ASaveFromBeforeReadsTheSameThroughTheServices) {
  store().SetInt("MoneyStandard", 7);
  store().SetInt("CurUpgradeStandard", 40);
  store().SetInt("PaypalIndex", 2);
  store().SetString("LastTime", "2026/12/31 10:00:00");
  store().SetInt("curlevel", 5);
  store().SetInt("LessonDone", 1);
  store().SetInt("SpinIndex", 2);
  store().SetString("SpinCoolingTime", "2027/01/01 00:10:00");
  store().SetString("Email", "player@example.com");
  store().SetString("pomelo_userid", "u-17");
  store().SetFloat("paypal", 12.5f);
  store().SetInt("diamond", 300);
  store().SetInt("AutoClick", 1);
  store().SetInt("DoubleClick", 0);

  // The argument is the fallback for a missing key; it differs from the stored 7, so getting 7
  // proves the key was read.
  EXPECT_EQ(tree_progress::StoredPayout(2), 7);
  EXPECT_EQ(tree_progress::StoredCost(12), 40);
  EXPECT_EQ(tree_progress::StoredPaypalStage(), 2);
  EXPECT_EQ(tree_progress::OfflineStamp(), "2026/12/31 10:00:00");
  EXPECT_EQ(level_progress::StoredLevel(), 5);
  EXPECT_TRUE(level_progress::LessonDone());
  EXPECT_EQ(spin_state::SpinsUsed(), 2);
  EXPECT_EQ(spin_state::CoolDownEnd(), "2027/01/01 00:10:00");
  EXPECT_EQ(bound_email::Address(), "player@example.com");
  EXPECT_TRUE(bound_email::Bound());
  EXPECT_EQ(account_ids::StoredUserId(), "u-17");
  PlayerService& wallet = *PlayerService::Instance();
  // The wallet is a singleton that outlives the store's setup, so it has to load the values
  // written above before its getters are checked.
  wallet.LoadBalances();
  // The 3 is what a counter gets when its key is missing. The stored 0 for DoubleClick must
  // survive as 0: a spent counter is not a missing one.
  wallet.LoadBoostCounters(3);
  EXPECT_FLOAT_EQ(wallet.PaypalNum(), 12.5f);
  EXPECT_EQ(wallet.DiamondNum(), 300);
  EXPECT_EQ(wallet.AutoClick(), 1);
  EXPECT_EQ(wallet.DoubleClick(), 0);
}

// The fixture opens a store in a new temporary folder, so no key exists here and each read shows
// its fallback: the caller's argument, or the service's own default such as level 1.
TEST_F(SavedStateTest, AFreshSaveGivesEachValueItsDefault) {
  EXPECT_EQ(tree_progress::StoredPayout(2), 2);
  EXPECT_EQ(tree_progress::StoredCost(12), 12);
  EXPECT_EQ(tree_progress::StoredPaypalStage(), 0);
  EXPECT_EQ(tree_progress::OfflineStamp(), "");
  EXPECT_EQ(level_progress::StoredLevel(), 1);
  EXPECT_FALSE(level_progress::LessonDone());
  EXPECT_EQ(spin_state::SpinsUsed(), 0);
  EXPECT_EQ(spin_state::CoolDownEnd(), "");
  EXPECT_FALSE(bound_email::Bound());
  EXPECT_EQ(account_ids::StoredUserId(), "");
  PlayerService& wallet = *PlayerService::Instance();
  wallet.LoadBoostCounters(3);
  EXPECT_EQ(wallet.AutoClick(), 3);
  EXPECT_EQ(wallet.DoubleClick(), 3);
}

// The opposite direction: the services write and the raw keys are read. The steps build on one
// another, as the diamonds left by the upgrade are the starting point for the offline earnings.
TEST_F(SavedStateTest, WritesKeepTheKeysAndFormatsOlderBuildsRead) {
  PlayerService& wallet = *PlayerService::Instance();
  wallet.SetDiamondNum(100);
  // Spends 30 of the 100 diamonds, leaving 70, and sets payout 3 and next cost 14 both in the
  // store and in the wallet's fields.
  tree_progress::BuyUpgrade(wallet, 30, 3, 14);
  // The fallback of -1 matches none of the expected values, so a key that was not written cannot
  // pass.
  EXPECT_EQ(store().GetInt("diamond", -1), 70);
  EXPECT_EQ(store().GetInt("MoneyStandard", -1), 3);
  EXPECT_EQ(store().GetInt("CurUpgradeStandard", -1), 14);
  EXPECT_EQ(wallet.CurMoneyStandard, 3);
  EXPECT_EQ(wallet.CurUpgradeStandard, 14);

  tree_progress::StorePaypalStage(-1);
  // Here -1 is the value under test, so the fallback is 0 instead.
  EXPECT_EQ(store().GetInt("PaypalIndex", 0), -1);
  // Adds 5 to the 70 diamonds left and stamps LastTime. Comparing with the current time is exact
  // because the manual clock does not move between the two calls.
  tree_progress::PayOfflineEarnings(wallet, 5);
  EXPECT_EQ(store().GetInt("diamond", -1), 75);
  EXPECT_EQ(store().GetString("LastTime"), DateTime::UtcNow().ToStoredText());

  level_progress::MarkLessonDone();
  EXPECT_EQ(store().GetInt("LessonDone", 0), 1);
  level_progress::FinishLevel(nullptr, true);  // quitting: only the level advances
  // No level was stored, so it counts from the default of 1 and becomes 2.
  EXPECT_EQ(store().GetInt("curlevel", 0), 2);
  EXPECT_FALSE(store().HasKey(stored_key::kOwedPaypalOffer));

  bound_email::Bind("a@b.co");
  EXPECT_EQ(store().GetString("Email"), "a@b.co");
  account_ids::StoreUserId("u-9");
  EXPECT_EQ(store().GetString("pomelo_userid"), "u-9");
  const DateTime registered = DateTime::UtcNow();
  account_ids::StoreRegisterTime(registered);
  EXPECT_EQ(store().GetString("register_time"), registered.ToStoredText());
}

// The stored novice state as the play state and the withdrawal list read it: placed (the
// offer is not shown again) and waiting (its row is listed).
TEST_F(SavedStateTest, TheNoviceOrderStatesReadAsTheScreensReadThem) {
  struct Case {
    const char* stored;
    bool placed;
    bool waiting;
  };
  const Case cases[] = {
      {"", false, false},    {"process", true, true},  {"success", true, false},
      {"fail", true, false}, {"damaged", false, true},  // not settled: the list keeps its row, the offer stays closed
  };
  // A deadline one day ahead keeps the offer's time from running out, so Open below depends on the
  // state alone.
  store().SetString("NoviceRewards", DateTime::UtcNow().AddDays(1).ToStoredText());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    store().SetString("NoviceRewardsState", c.stored);
    EXPECT_EQ(novice_offer::OrderPlaced(), c.placed);
    EXPECT_EQ(novice_offer::OrderWaiting(), c.waiting);
    // Only the empty state leaves the offer open; an unknown word closes it although OrderPlaced
    // is false for it.
    EXPECT_EQ(novice_offer::Open(), std::string(c.stored).empty());
  }
  store().SetString("NoviceRewardsState", "");
  novice_offer::MarkOrderPlaced();
  EXPECT_EQ(store().GetString("NoviceRewardsState"), "process");
}

TEST_F(SavedStateTest, TheNoviceOfferRunsOneDayFromTheFirstPlayAndADamagedDeadlineIsKept) {
  // Taken before the clock starts, so the expected deadline is measured from the first call.
  const DateTime start = DateTime::UtcNow();
  EXPECT_TRUE(novice_offer::StartClock());
  EXPECT_EQ(store().GetString("NoviceRewards"), start.AddDays(1).ToStoredText());
  AdvanceWallDays(0.5);
  // Half a day in, the call still reports the offer as running and must leave the first deadline
  // in place.
  EXPECT_TRUE(novice_offer::StartClock());
  EXPECT_EQ(store().GetString("NoviceRewards"), start.AddDays(1).ToStoredText()) << "the clock started again";
  // 0.5 + 0.6 makes 1.1 days, just past the one-day deadline.
  AdvanceWallDays(0.6);
  EXPECT_FALSE(novice_offer::StartClock());

  store().SetString("NoviceRewards", "not a date");
  // Text that is no date counts as not running, and the next check shows it is not overwritten
  // with a new deadline, which would grant another day.
  EXPECT_FALSE(novice_offer::StartClock());
  EXPECT_EQ(store().GetString("NoviceRewards"), "not a date");
}

TEST_F(SavedStateTest, TheSpinAfterTheFreeOnesStartsTheCoolDown) {
  for (int spin = 1; spin <= 3; ++spin) {
    // The three free spins return 1, 2 and 3, and none of them sets an end time.
    EXPECT_EQ(spin_state::CountSpin(3, 600), spin);
    EXPECT_EQ(spin_state::CoolDownEnd(), "");
  }
  // The fourth call finds the free spins used up: the count stays at 3 rather than reaching 4, and
  // the end is stored 600 seconds from now.
  EXPECT_EQ(spin_state::CountSpin(3, 600), 3);
  EXPECT_EQ(store().GetInt("SpinIndex", 0), 3);
  EXPECT_EQ(spin_state::CoolDownEnd(), DateTime::UtcNow().AddSeconds(600).ToStoredText());
  // Ending the cool-down stores an empty string, which CoolDownEnd also gives on a fresh save.
  spin_state::EndCoolDown();
  EXPECT_EQ(store().GetString("SpinCoolingTime"), "");
}

}  // namespace
}  // namespace dg
