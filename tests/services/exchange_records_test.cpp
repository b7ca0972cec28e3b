/*
 * Checks the withdrawal orders from creation to their end: how they are written as text, counted
 * up by watched videos, decided once their periods are over, reloaded at a start and kept whole
 * when the process dies. Most tests put record texts straight into the store, load them with
 * ReadExchangeRecord, move the wall clock, trigger a decision and then compare the list, the store
 * and the wallet. The store is the state that outlives a restart, so many checks read it and not
 * the objects in memory. The crash tests run the same services in a child process, kill it and
 * inspect what it left on disk.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <tuple>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/log/log.h"
#include "platform/drivers/store/key_value_store.h"
#include "platform/time/date_time.h"
#include "services/exchange_record.h"
#include "services/game_service.h"
#include "services/player_service.h"
#include "services/stored_keys.h"
#include "support/game_test.h"
#include "support/killed_child.h"
#include "services/withdrawal_records.h"

namespace dg {
namespace {

namespace rec = exchange_record;
// Seconds in a day; AdvanceWall takes seconds, so a wait of eight days is 8 * kDay.
constexpr double kDay = 86400.0;

// Where an order's deadline is met: the game runs then (the check after a video), or it
// was closed (decided at the next start).
enum class DecidedBy { CheckInPlay, NextStart };

class ExchangeRecordsTest : public testing::GameTest {
 protected:
  // Both ways pass no watched video, so an order is judged on exactly the video count its case
  // stored; with a video, a count of 49 would no longer be a clear test of the limit.
  void Decide(DecidedBy by) {
    if (by == DecidedBy::CheckInPlay) {
      WithdrawalRecords::Instance()->CheckExchangeRecord(false);
    } else {
      RestartGame();  // the wallet has not loaded the balances yet: the store holds them
      WithdrawalRecords::Instance()->ReadExchangeRecord();
    }
  }
  // The services are looked up on each call and no reference is kept, because RestartGame may put
  // new instances in their place.
  GameService& game() { return *GameService::Instance(); }
  PlayerService& wallet() { return *PlayerService::Instance(); }
  DateTime Now() { return DateTime::UtcNow(); }

  // Builds the stored text with the same Make and Join the game uses. The layout itself is pinned
  // by the tests that compare with text written out by hand.
  static std::string Text(DateTime created, ExchangeType type, int amount, PaypalExchangeState state, int videos) {
    return rec::Join(rec::Make(created, type, amount, state, videos));
  }
  // Writes the count and the entries as an earlier run of the game would have.
  void StoreRecords(const std::vector<std::string>& texts) {
    // Only the store changes here, not the list in memory, so a test has to call
    // ReadExchangeRecord before it looks at the records. Entries beyond the new count are not
    // removed.
    store().SetInt(stored_key::kExchangeRecord, static_cast<int>(texts.size()));
    for (size_t i = 0; i < texts.size(); ++i)
      store().SetString(stored_key::ExchangeRecordEntry(static_cast<int>(i)), texts[i]);
  }
  std::string Stored(int i) { return store().GetString(stored_key::ExchangeRecordEntry(i)); }
  // The default of -1 tells a count that was never written from a stored count of 0.
  int StoredCount() { return store().GetInt(stored_key::kExchangeRecord, -1); }
  // The at() calls throw for a missing record or field, so a list that is too short fails the test
  // instead of reading past its end.
  std::string Field(size_t record, int field) { return records().Records().at(record).at(static_cast<size_t>(field)); }
  std::string NoviceState() { return store().GetString(stored_key::kNoviceRewardsState); }
};

// ---------------------------------------------------------------- format and save

TEST_F(ExchangeRecordsTest, NewRecordIsStoredAtOnceInItsTextForm) {
  // No save is asked for after this call: the checks on the store hold only if adding a record
  // writes it straight away.
  records().AddExchangeRecord(ExchangeType::Paypal, 1000);
  EXPECT_EQ(StoredCount(), 1);
  EXPECT_EQ(Stored(0), "2026/01/01 00:00:00-Paypal-1000-Pending-0");
  ASSERT_EQ(records().Records().size(), 1u);
  EXPECT_EQ(records().Records()[0], (ExchangeRecordFields{"2026/01/01 00:00:00", "Paypal", "1000", "Pending", "0"}));
}

TEST_F(ExchangeRecordsTest, SaveWritesTheCountAndEveryEntry) {
  // Restore replaces the list and saves it in the same call, count included; nothing else here
  // writes to the store.
  records().Restore({rec::Make(Now(), ExchangeType::Amazon, 50, PaypalExchangeState::Pending, 0),
                     rec::Make(Now(), ExchangeType::Paypal, 200, PaypalExchangeState::Success, 100)});
  EXPECT_EQ(StoredCount(), 2);
  EXPECT_EQ(Stored(0), "2026/01/01 00:00:00-Amazon-50-Pending-0");
  EXPECT_EQ(Stored(1), "2026/01/01 00:00:00-Paypal-200-Success-100");
}

// ---------------------------------------------------------------- the 100-dollar PayPal withdrawal

TEST_F(ExchangeRecordsTest, VideosCountDuringTheWaitUpToHalfTheAmountAndAreStoredAtOnce) {
  records().AddExchangeRecord(ExchangeType::Paypal, 100);
  LogCapture log;
  for (int i = 1; i <= 60; ++i) {
    AdvanceWall(kDay / 10);  // 6 days in all: the wait is not over
    records().CheckExchangeRecord(true);
    // Half of 100 dollars is 50 videos: check 50 stores 50, and checks 51 to 60 leave it there.
    // Reading the store inside the loop shows that each count is written during its own check.
    ASSERT_EQ(Stored(0), "2026/01/01 00:00:00-Paypal-100-Pending-" + std::to_string(std::min(i, 50))) << i;
  }
  EXPECT_EQ(Field(0, rec::kVideos), "50");
  EXPECT_EQ(Field(0, rec::kState), "Pending");
  // The line is logged for each of the 60 checks, also for the last ten, which no longer raise the
  // number.
  EXPECT_EQ(log.Count("withdrawal record 0: a watched video counted"), 60);
}

TEST_F(ExchangeRecordsTest, ACountedVideoIsStillThereAfterARestart) {
  records().AddExchangeRecord(ExchangeType::Paypal, 200);
  records().AddExchangeRecord(ExchangeType::Steam, 50);
  records().CheckExchangeRecord(true);
  RestartGame();
  WithdrawalRecords::Instance()->ReadExchangeRecord();
  EXPECT_EQ(Field(0, rec::kVideos), "1");
  EXPECT_EQ(Field(1, rec::kVideos), "1");
  // The second video must add to the count read back from the store: 1 becomes 2. A count held
  // only in memory would be lost at the restart and end at 1.
  WithdrawalRecords::Instance()->CheckExchangeRecord(true);
  RestartGame();
  WithdrawalRecords::Instance()->ReadExchangeRecord();
  EXPECT_EQ(Field(0, rec::kVideos), "2");
}

// How an order ends once its wait is over, whether the game runs at its deadline (the
// check after a video) or was closed (decided at the next start): a PayPal order needs
// half its dollars in videos, else it fails and exactly what it charged comes back, once;
// a gift card succeeds; the novice order ends as "success" or "fail" and gives nothing back.

struct Ending {
  // Part of the test's name, so it has to differ between the cases of one table.
  const char* what;
  ExchangeType type;
  int amount;
  int videos;
  // The name of the state as the record stores it; the test turns it back into the enum to build
  // the expected text.
  const char* state;
  // Dollars added to the 20 that the test leaves in the wallet; 0 when the order succeeds.
  float dollarsBack;
  const char* novice;
};

// Joins the game fixture with a pair of where the order is decided and how it should end, so each
// ending is run both in play and at a start.
class OrderEndingTest : public ExchangeRecordsTest,
                        public ::testing::WithParamInterface<std::tuple<DecidedBy, Ending>> {};

// A case's test name: where it is decided, then what it is.
template <class Case>
std::string CaseName(const ::testing::TestParamInfo<std::tuple<DecidedBy, Case>>& info) {
  // The prefix keeps the two runs of one case apart; GoogleTest refuses a suite in which two
  // parameter names are equal.
  std::string name = std::string(std::get<0>(info.param) == DecidedBy::CheckInPlay ? "InPlay_" : "AtStart_") +
                     std::get<1>(info.param).what;
  // GoogleTest accepts only letters, digits and underscores here: "PayPal 100 with 50 videos"
  // becomes "InPlay_PayPal_100_with_50_videos". The cast is needed because isalnum is undefined
  // for negative char values.
  for (char& ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
}

TEST_P(OrderEndingTest, OneRuleWhereverTheWaitEnds) {
  const auto& [by, c] = GetParam();
  SCOPED_TRACE(c.what);
  wallet().SetDiamondNum(5);
  wallet().SetPaypalNum(20.0f);  // what was left after paying the order
  StoreRecords({Text(Now(), c.type, c.amount, PaypalExchangeState::Pending, c.videos)});
  records().ReadExchangeRecord();
  AdvanceWall(8 * kDay + 60);
  Decide(by);
  EXPECT_EQ(Field(0, rec::kState), c.state);
  // The creation date is spelled out because the clock has moved on by now and Now() would give a
  // later one. Deciding an order may change its state but not its date, amount or videos.
  EXPECT_EQ(Stored(0),
            Text(DateTime::FromCivil(2026, 1, 1), c.type, c.amount, *ParsePaypalExchangeState(c.state), c.videos));
  // Read from the store, since after a restart the wallet has not loaded its balances and the
  // refund goes to the stored value. For the 49-video case this is 20 + 100 = 120.
  EXPECT_FLOAT_EQ(store().GetFloat(stored_key::kPaypal), 20.0f + c.dollarsBack);
  EXPECT_EQ(store().GetInt(stored_key::kDiamond), 5) << "no order is paid for with diamonds here";
  EXPECT_EQ(NoviceState(), c.novice);
  // Only in play does the wallet hold loaded balances, so only then must it agree with the store.
  if (by == DecidedBy::CheckInPlay) {
    EXPECT_FLOAT_EQ(wallet().PaypalNum(), 20.0f + c.dollarsBack);
  }

  // In play this checks a finished order again; at a start it restarts the game once more, and a
  // failed order is then dropped from the list. Neither way may pay a second time.
  Decide(by);  // decided once: nothing more comes back
  EXPECT_FLOAT_EQ(store().GetFloat(stored_key::kPaypal), 20.0f + c.dollarsBack);
  EXPECT_EQ(store().GetInt(stored_key::kDiamond), 5);
}

// Two places of decision times six endings give twelve tests. The pairs 49/50 and 499/500 sit on
// either side of half the amount.
INSTANTIATE_TEST_SUITE_P(
    Orders, OrderEndingTest,
    ::testing::Combine(
        ::testing::Values(DecidedBy::CheckInPlay, DecidedBy::NextStart),
        ::testing::Values(Ending{"PayPal 100 with 50 videos", ExchangeType::Paypal, 100, 50, "Success", 0, ""},
                          Ending{"PayPal 100 with 49 videos", ExchangeType::Paypal, 100, 49, "Normal", 100, ""},
                          Ending{"PayPal 200 without videos", ExchangeType::Paypal, 200, 0, "Normal", 200, ""},
                          Ending{"gift card without videos", ExchangeType::Amazon, 100, 0, "Success", 0, ""},
                          Ending{"novice with 499 videos", ExchangeType::Paypal, 1000, 499, "Normal", 1000, "fail"},
                          Ending{"novice with 500 videos", ExchangeType::Paypal, 1000, 500, "Success", 0, "success"})),
    CaseName<Ending>);

TEST_F(ExchangeRecordsTest, AFailedNoviceWithdrawalGivesItsDollarsBackOnce) {
  wallet().SetPaypalNum(3.0f);
  StoreRecords({Text(Now(), ExchangeType::Paypal, 1000, PaypalExchangeState::Pending, 499)});
  records().ReadExchangeRecord();
  AdvanceWall(8 * kDay);
  // A video is reported with this check, yet the order fails: once the wait is over it is judged
  // on the 499 videos it already had. Counting first would make 500, half of 1000, and the order
  // would succeed.
  records().CheckExchangeRecord(true);
  EXPECT_EQ(Field(0, rec::kState), "Normal");
  EXPECT_EQ(NoviceState(), "fail");
  EXPECT_EQ(wallet().DiamondNum(), 0) << "the novice order charged no diamonds";
  EXPECT_FLOAT_EQ(wallet().PaypalNum(), 1003.0f) << "the 1000 dollars it took come back";
  // Both paths are tried after the failure: a check meets the order in its final state, and a read
  // drops it from the list. The balance has to stay at 1003 through both.
  records().CheckExchangeRecord(true);
  records().ReadExchangeRecord();
  EXPECT_FLOAT_EQ(wallet().PaypalNum(), 1003.0f) << "and only once";
}

TEST_F(ExchangeRecordsTest, NoviceWithdrawalSucceedsWithEnoughVideos) {
  StoreRecords({Text(Now(), ExchangeType::Paypal, 1000, PaypalExchangeState::Pending, 500)});
  records().ReadExchangeRecord();
  AdvanceWall(8 * kDay);
  records().CheckExchangeRecord(false);
  EXPECT_EQ(Field(0, rec::kState), "Success");
  EXPECT_EQ(NoviceState(), "success");
  EXPECT_EQ(wallet().DiamondNum(), 0);
}

TEST_F(ExchangeRecordsTest, WaitEndsExactlyAtEightDays) {
  records().AddExchangeRecord(ExchangeType::Amazon, 50);
  // At 691199 seconds the order still waits; one second more makes 691200, exactly eight days, and
  // ends it. The limit itself counts as over.
  AdvanceWall(8 * kDay - 1);
  records().CheckExchangeRecord(false);
  EXPECT_EQ(Field(0, rec::kState), "Pending");
  AdvanceWall(1);
  records().CheckExchangeRecord(false);
  EXPECT_EQ(Field(0, rec::kState), "Success");
}

// The rule of half the amount in videos belongs to PayPal orders: 100 dollars with no video would
// fail there, but succeeds as a gift card.
TEST_F(ExchangeRecordsTest, GiftCardSucceedsWhateverItsVideos) {
  records().AddExchangeRecord(ExchangeType::Amazon, 100);
  AdvanceWall(8 * kDay);
  records().CheckExchangeRecord(false);
  EXPECT_EQ(Field(0, rec::kState), "Success");
  EXPECT_EQ(Field(0, rec::kVideos), "0");
  EXPECT_EQ(Stored(0), "2026/01/01 00:00:00-Amazon-100-Success-0");
}

TEST_F(ExchangeRecordsTest, CheckWithoutAVideoNeverCountsOne) {
  records().AddExchangeRecord(ExchangeType::Paypal, 100);
  records().AddExchangeRecord(ExchangeType::Steam, 50);
  for (int i = 0; i < 5; ++i) records().CheckExchangeRecord(false);
  EXPECT_EQ(Field(0, rec::kVideos), "0");
  EXPECT_EQ(Field(1, rec::kVideos), "0");
}

TEST_F(ExchangeRecordsTest, AVideoCountsForEveryPendingRecordButNotFinishedOnes) {
  // One record for each way a video can be treated: two orders of different types that count it, a
  // finished one and one still in processing that do not.
  StoreRecords({Text(Now(), ExchangeType::Paypal, 100, PaypalExchangeState::Pending, 3),
                Text(Now(), ExchangeType::Paypal, 300, PaypalExchangeState::Success, 7),
                Text(Now(), ExchangeType::Xbox, 50, PaypalExchangeState::Pending, 0),
                Text(Now(), ExchangeType::Paypal, 200, PaypalExchangeState::Processing, 4)});
  records().ReadExchangeRecord();
  records().CheckExchangeRecord(true);
  EXPECT_EQ(Field(0, rec::kVideos), "4");
  EXPECT_EQ(Field(1, rec::kVideos), "7");
  EXPECT_EQ(Field(2, rec::kVideos), "1");
  EXPECT_EQ(Field(3, rec::kVideos), "4");  // processing: waits for diamonds, not videos
}

// ---------------------------------------------------------------- processing

TEST_F(ExchangeRecordsTest, ProcessingPaypalWithoutDiamondsFailsAndRefundsTheMoney) {
  // One diamond short of the 200 the order needs, so the limit is tested at its edge. The 199 must
  // stay whole: nothing is taken in part.
  wallet().SetDiamondNum(199);
  wallet().SetPaypalNum(1.0f);
  StoreRecords({Text(Now(), ExchangeType::Paypal, 200, PaypalExchangeState::Processing, 0)});
  records().ReadExchangeRecord();
  // Three days is when the processing period ends; at 2.9 days the order would still be left as it
  // is.
  AdvanceWall(3 * kDay);
  records().CheckExchangeRecord(false);
  EXPECT_EQ(Field(0, rec::kState), "Normal");
  EXPECT_EQ(wallet().DiamondNum(), 199);
  EXPECT_FLOAT_EQ(wallet().PaypalNum(), 201.0f);
  EXPECT_EQ(Stored(0), "2026/01/01 00:00:00-Paypal-200-Normal-0");
}

TEST_F(ExchangeRecordsTest, ProcessingTakesTheDiamondsAndGoesOnWaiting) {
  // Exactly enough for both orders, 200 + 50, so each must be charged its own amount, and once,
  // for the balance to end at 0.
  wallet().SetDiamondNum(250);
  StoreRecords({Text(Now(), ExchangeType::Paypal, 200, PaypalExchangeState::Processing, 0),
                Text(Now(), ExchangeType::Apple, 50, PaypalExchangeState::Processing, 0)});
  records().ReadExchangeRecord();
  AdvanceWall(3 * kDay);
  records().CheckExchangeRecord(true);
  EXPECT_EQ(Field(0, rec::kState), "Pending");
  EXPECT_EQ(Field(1, rec::kState), "Pending");
  EXPECT_EQ(wallet().DiamondNum(), 0);  // 200 for the PayPal one, 50 for the card
  // The same call went on with the pending rule: a video counted.
  EXPECT_EQ(Field(0, rec::kVideos), "1");
  // Every counted video is stored, the card's too.
  EXPECT_EQ(Stored(0), "2026/01/01 00:00:00-Paypal-200-Pending-1");
  EXPECT_EQ(Stored(1), "2026/01/01 00:00:00-Apple-50-Pending-1");
}

// One check carries the order through two steps: the 100 diamonds are taken and it becomes
// pending, then the pending rule finds 50 videos and the wait over. The wait runs from the
// creation date, not from the end of processing; otherwise 3 + 8 = 11 days would be needed and
// nine would not do.
TEST_F(ExchangeRecordsTest, ProcessingPastBothPeriodsEndsInOneCheck) {
  wallet().SetDiamondNum(100);
  StoreRecords({Text(Now(), ExchangeType::Paypal, 100, PaypalExchangeState::Processing, 50)});
  records().ReadExchangeRecord();
  AdvanceWall(9 * kDay);
  records().CheckExchangeRecord(false);
  EXPECT_EQ(Field(0, rec::kState), "Success");
  EXPECT_EQ(wallet().DiamondNum(), 0);
}

// ---------------------------------------------------------------- game start

TEST_F(ExchangeRecordsTest, StartDropsNormalRecordsAndClosesUpTheIndices) {
  std::string a = Text(Now(), ExchangeType::Paypal, 100, PaypalExchangeState::Pending, 4);
  std::string b = Text(Now(), ExchangeType::Paypal, 200, PaypalExchangeState::Normal, 0);
  std::string c = Text(Now(), ExchangeType::Amazon, 50, PaypalExchangeState::Success, 0);
  StoreRecords({a, b, c});
  LogCapture log;
  records().ReadExchangeRecord();
  // The logged number is the count found in the store, before the failed record is dropped.
  EXPECT_TRUE(log.Contains("withdrawal records in the save: 3"));
  ASSERT_EQ(records().Records().size(), 2u);
  EXPECT_EQ(StoredCount(), 2);
  EXPECT_EQ(Stored(0), a);
  // The record that was entry 2 moves down to entry 1. A gap would break the rule that the count
  // and the indices 0 to count - 1 belong together.
  EXPECT_EQ(Stored(1), c);
}

TEST_F(ExchangeRecordsTest, OrderFailedAtStartIsListedUntilTheStartAfter) {
  // Created a day after the other order, so at the read below it is only seven days and a minute
  // old and must stay pending while its neighbour fails.
  const std::string later = Text(Now().AddDays(1), ExchangeType::Amazon, 50, PaypalExchangeState::Pending, 0);
  StoreRecords({Text(Now(), ExchangeType::Paypal, 100, PaypalExchangeState::Pending, 0), later});
  AdvanceWall(8 * kDay + 60);
  records().ReadExchangeRecord();
  ASSERT_EQ(records().Records().size(), 2u);
  EXPECT_EQ(Field(0, rec::kState), "Normal");
  EXPECT_EQ(Field(1, rec::kState), "Pending");
  EXPECT_FLOAT_EQ(store().GetFloat(stored_key::kPaypal), 100.0f);
  // The second read stands for the next start: it drops the failed order, moves the later one to
  // index 0 and must not give the 100 dollars back again.
  records().ReadExchangeRecord();
  ASSERT_EQ(records().Records().size(), 1u);
  EXPECT_EQ(StoredCount(), 1);
  EXPECT_EQ(Stored(0), later);
  EXPECT_FLOAT_EQ(store().GetFloat(stored_key::kPaypal), 100.0f);
}

// An order in "Processing" follows one rule whether its period ends in play or while the
// game was closed, for every type: with its amount in diamonds they are taken and it waits
// on; without, it fails and gives back what it charged. No balance goes below 0.
struct ProcessingEnd {
  const char* what;
  ExchangeType type;
  int amount;
  int diamonds;
  // A fraction is allowed so that a case can stop just short of the period, as 2.9 days does.
  double days;
  const char* state;  // the state it is left in
  // The whole balance expected afterwards, not the change, unlike dollarsBack, which is added to
  // the 20 dollars set at the start.
  int diamondsAfter;
  float dollarsBack;
};

class ProcessingEndTest : public ExchangeRecordsTest,
                          public ::testing::WithParamInterface<std::tuple<DecidedBy, ProcessingEnd>> {};

TEST_P(ProcessingEndTest, OneRuleWhereverTheProcessingPeriodEnds) {
  const auto& [by, c] = GetParam();
  wallet().SetDiamondNum(c.diamonds);
  wallet().SetPaypalNum(20.0f);
  // Fifty videos are half of 100 dollars, which the case with both periods over needs to succeed.
  // The 200-dollar cases stop at three days, before videos matter.
  StoreRecords({Text(Now(), c.type, c.amount, PaypalExchangeState::Processing, 50)});
  records().ReadExchangeRecord();
  AdvanceWallDays(c.days);
  Decide(by);
  ASSERT_EQ(records().Records().size(), 1u) << "a decided order stays listed until the start after";
  EXPECT_EQ(Field(0, rec::kState), c.state);
  EXPECT_EQ(Stored(0), Text(DateTime::FromCivil(2026, 1, 1), c.type, c.amount, *ParsePaypalExchangeState(c.state), 50));
  EXPECT_EQ(store().GetInt(stored_key::kDiamond), c.diamondsAfter);
  EXPECT_FLOAT_EQ(store().GetFloat(stored_key::kPaypal), 20.0f + c.dollarsBack);
  // Guards the rule that diamonds are taken only when the full amount is there, so a charge cannot
  // push the balance below zero.
  EXPECT_GE(store().GetInt(stored_key::kDiamond), 0);
}

// A failed gift card pays back in diamonds and not dollars: the 100-dollar card returns 2000 on
// top of the untouched 40. With 150 diamonds the same card is charged 100, keeps 50 and goes on
// waiting.
INSTANTIATE_TEST_SUITE_P(
    Orders, ProcessingEndTest,
    ::testing::Combine(
        ::testing::Values(DecidedBy::CheckInPlay, DecidedBy::NextStart),
        ::testing::Values(
            ProcessingEnd{"PayPal without the diamonds", ExchangeType::Paypal, 200, 199, 3, "Normal", 199, 200},
            ProcessingEnd{"PayPal with the diamonds", ExchangeType::Paypal, 200, 250, 3, "Pending", 50, 0},
            ProcessingEnd{"gift card without the diamonds", ExchangeType::Steam, 100, 40, 3, "Normal", 40 + 2000, 0},
            ProcessingEnd{"gift card with the diamonds", ExchangeType::Steam, 100, 150, 3, "Pending", 50, 0},
            ProcessingEnd{"period not over", ExchangeType::Paypal, 100, 0, 2.9, "Processing", 0, 0},
            ProcessingEnd{"both periods over", ExchangeType::Paypal, 100, 100, 8, "Success", 0, 0})),
    CaseName<ProcessingEnd>);

// Reading replaces the list in memory instead of adding to it, so a repeated call leaves one
// record and a count of 1.
TEST_F(ExchangeRecordsTest, ReadingTwiceNeverDoublesARecord) {
  StoreRecords({Text(Now(), ExchangeType::Paypal, 100, PaypalExchangeState::Pending, 0)});
  records().ReadExchangeRecord();
  records().ReadExchangeRecord();
  EXPECT_EQ(records().Records().size(), 1u);
  EXPECT_EQ(StoredCount(), 1);
}

TEST_F(ExchangeRecordsTest, RecordsSurviveARestart) {
  records().AddExchangeRecord(ExchangeType::Google, 50);
  records().AddExchangeRecord(ExchangeType::Paypal, 100);
  RestartGame();
  WithdrawalRecords::Instance()->ReadExchangeRecord();
  ASSERT_EQ(WithdrawalRecords::Instance()->Records().size(), 2u);
  EXPECT_EQ(WithdrawalRecords::Instance()->Records()[0][rec::kType], "Google");
}

// ---------------------------------------------------------------- malformed entries

TEST_F(ExchangeRecordsTest, MalformedEntriesAreKeptAsideAndNeverShiftOthers) {
  // Each entry breaks one part of the format: the number of fields, the amount, the video count,
  // the state, the type or the date. The last has the right shape but impossible values.
  const char* bad[] = {
      "garbage",
      "2026/01/01 00:00:00-Paypal-100-Pending",          // four fields
      "2026/01/01 00:00:00-Paypal-100-Pending-0-extra",  // six fields
      "2026/01/01 00:00:00-Paypal-lots-Pending-0",
      "2026/01/01 00:00:00-Paypal-100-Pending-some",
      "2026/01/01 00:00:00-Paypal-100-Waiting-0",
      "2026/01/01 00:00:00-Voucher-100-Pending-0",
      "yesterday-Paypal-100-Pending-0",
      "2026/13/45 99:00:00-Paypal-100-Pending-0",
  };
  std::string first = Text(Now(), ExchangeType::Paypal, 100, PaypalExchangeState::Pending, 1);
  std::string last = Text(Now(), ExchangeType::Amazon, 50, PaypalExchangeState::Pending, 2);
  // The store is not cleared between the entries, so the ones set aside pile up: the first bad
  // entry lands at index 0, the second at 1, and this counter follows them.
  int aside = 0;
  for (const char* entry : bad) {
    // The bad entry goes between two good ones, so a reader that stopped at it would lose the last
    // record, and one that kept its place would leave a gap at index 1.
    StoreRecords({first, entry, last});
    LogCapture log;
    records().ReadExchangeRecord();
    ASSERT_EQ(records().Records().size(), 2u) << entry;
    EXPECT_EQ(rec::Join(records().Records()[1]), last) << entry;
    EXPECT_EQ(StoredCount(), 2) << entry;
    EXPECT_EQ(Stored(0), first);
    EXPECT_EQ(Stored(1), last) << entry;
    // The text is kept unchanged, so whatever the entry said is still there even though the list
    // no longer shows it.
    EXPECT_EQ(store().GetString(stored_key::ExchangeRecordAside(aside)), entry);
    EXPECT_EQ(store().GetInt(stored_key::kExchangeRecordAside), aside + 1);
    EXPECT_TRUE(log.Contains("\"ExchangeRecord1\" is not a well-formed record")) << entry;
    ++aside;
    // The next start finds nothing to set aside again.
    records().ReadExchangeRecord();
    EXPECT_EQ(store().GetInt(stored_key::kExchangeRecordAside), aside);
  }
}

TEST_F(ExchangeRecordsTest, MalformedRecordInTheListIsLeftAloneByChecks) {
  records().AddExchangeRecord(ExchangeType::Paypal, 100);
  // A copy is changed and handed back through Restore, which takes the broken record as it is;
  // only reading from the store sets such records aside.
  std::vector<ExchangeRecordFields> list = records().Records();
  list.push_back({"broken"});
  records().Restore(std::move(list));
  // A good record behind the broken one shows that the check skips it and goes on, rather than
  // stopping there.
  records().AddExchangeRecord(ExchangeType::Paypal, 100);
  records().CheckExchangeRecord(true);
  EXPECT_EQ(Field(0, rec::kVideos), "1");
  EXPECT_EQ(records().Records()[1], (ExchangeRecordFields{"broken"}));
  EXPECT_EQ(Field(2, rec::kVideos), "1");
}

TEST_F(ExchangeRecordsTest, CountLargerThanTheEntriesSkipsTheMissingOnes) {
  StoreRecords({Text(Now(), ExchangeType::Paypal, 100, PaypalExchangeState::Pending, 0)});
  // The count now promises entries 1 and 2, which were not written. Reading must pass over them
  // and store the corrected count of 1.
  store().SetInt(stored_key::kExchangeRecord, 3);
  records().ReadExchangeRecord();
  EXPECT_EQ(records().Records().size(), 1u);
  EXPECT_EQ(StoredCount(), 1);
}

// ---------------------------------------------------------------- GetSubSeconds

TEST_F(ExchangeRecordsTest, SecondsLeftUntilARecordIsSoManyDaysOld) {
  records().AddExchangeRecord(ExchangeType::Paypal, 100);
  EXPECT_DOUBLE_EQ(records().GetSubSeconds(0, 1), kDay);
  AdvanceWall(100);
  // The result is the creation time plus the given days, minus now: 86400 - 100 = 86300 here. Once
  // that falls below zero it is held at 0, as the checks a day later show.
  EXPECT_DOUBLE_EQ(records().GetSubSeconds(0, 1), kDay - 100);
  EXPECT_DOUBLE_EQ(records().GetSubSeconds(0, 8), 8 * kDay - 100);
  AdvanceWall(kDay);
  EXPECT_DOUBLE_EQ(records().GetSubSeconds(0, 1), 0);
  EXPECT_DOUBLE_EQ(records().GetSubSeconds(0, 0), 0);
}

TEST_F(ExchangeRecordsTest, SecondsLeftOfAMissingRecordIsZeroAndLogged) {
  LogCapture log;
  EXPECT_DOUBLE_EQ(records().GetSubSeconds(0, 8), 0);
  EXPECT_DOUBLE_EQ(records().GetSubSeconds(-1, 8), 0);
  EXPECT_TRUE(log.Contains("no withdrawal record at index 0"));
}

// ---------------------------------------------------------------- record text

TEST(ExchangeRecordText, SplitAndJoinRoundTrip) {
  // Fields are parted by "-", which works because the date uses only "/", ":" and a space.
  ExchangeRecordFields f = rec::Split("2026/01/01 00:00:00-Paypal-1000-Pending-0");
  ASSERT_EQ(f.size(), 5u);
  EXPECT_EQ(f[0], "2026/01/01 00:00:00");
  EXPECT_EQ(rec::Join(f), "2026/01/01 00:00:00-Paypal-1000-Pending-0");
  auto p = rec::Parse(f);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->type, ExchangeType::Paypal);
  EXPECT_EQ(p->amount, 1000);
  EXPECT_EQ(p->state, PaypalExchangeState::Pending);
  EXPECT_EQ(p->videos, 0);
  EXPECT_EQ(rec::Split(""), (ExchangeRecordFields{""}));
}

TEST(ExchangeRecordText, EveryTypeAndStateNameReadsBack) {
  for (int i = 0; i < kExchangeTypeCount; ++i) {
    auto t = static_cast<ExchangeType>(i);
    EXPECT_EQ(ParseExchangeType(ExchangeTypeName(t)), t);
  }
  // The bound covers the state values 0 to 3; a state added later needs it raised to be tested
  // here.
  for (int i = 0; i < 4; ++i) {
    auto s = static_cast<PaypalExchangeState>(i);
    EXPECT_EQ(ParsePaypalExchangeState(PaypalExchangeStateName(s)), s);
  }
  // Names are matched with their exact case, and a value outside the type list has no name.
  EXPECT_EQ(ParseExchangeType("paypal"), std::nullopt);
  EXPECT_EQ(ExchangeTypeName(static_cast<ExchangeType>(8)), "");
}

// ---------------------------------------------------------------- a crash during a save

// The child of a crash test: the game's services on their own store in `folder`, then
// round(n) for n = 0, 1, …, each finished round reported, until the parent kills it.
[[noreturn]] void RoundsUntilKilled(const std::string& folder, int reportFd, void (*round)(WithdrawalRecords&, int n)) {
  // The store is opened and put in the host before the World is made, and the records service is
  // asked for last, so that the service works on this folder.
  auto kv = KeyValueStore::Open(folder);
  Host h;
  h.store = kv.get();
  ScopedHost scoped(h);
  World world;
  WithdrawalRecords* g = WithdrawalRecords::Instance();
  for (int n = 0;; ++n) {
    round(*g, n);
    // The number is sent only after the round has returned, so a number the parent has read stands
    // for a finished save. Should the report fail, the child leaves with an exit code, which the
    // parent tells apart from being killed.
    if (write(reportFd, &n, sizeof n) != sizeof n) _exit(2);
  }
}

// The child saves ever-changing lists until it is killed. Every save of round n writes
// n % 7 + 1 records, each carrying n as its video count; a save that was cut short would
// leave a count that disagrees with the entries, or entries from two rounds.
void SaveRound(WithdrawalRecords& g, int n) {
  // For n = 9, 9 % 7 = 2 gives three records with the amounts 100, 101 and 102, each with 9
  // videos. The list grows and shrinks from round to round, so a leftover count or entry shows up.
  const DateTime created = DateTime::FromCivil(2026, 1, 1);
  std::vector<ExchangeRecordFields> list;
  for (int k = 0; k <= n % 7; ++k)
    list.push_back(rec::Make(created, ExchangeType::Paypal, 100 + k, PaypalExchangeState::Pending, n));
  g.Restore(std::move(list));
}

// Each of the 40 runs uses its own folder and lets the child finish more saves than the run
// before, then reads the store afresh to see whether the count and the entries come from one and
// the same save.
TEST(ExchangeRecordCrash, KilledDuringSavesCountAlwaysMatchesEntries) {
  for (int round = 0; round < 40; ++round) {
    testing::TempFolder folder("dg-game");
    testing::KilledChild child([&](int reportFd) { RoundsUntilKilled(folder.path(), reportFd, SaveRound); });
    ASSERT_TRUE(child.started());
    // Let it complete a varying number of saves, then kill it wherever it is.
    int wanted = 3 + round * 7, last = -1, n = 0;
    while (last < wanted && child.Read(n)) last = n;
    const int status = child.Kill();
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself";

    auto kv = KeyValueStore::Open(folder.path());
    int count = kv->GetInt(stored_key::kExchangeRecord, 0);
    // Even round 0 saves one record and the parent has waited for later rounds, so an empty store
    // would mean lost data.
    ASSERT_GE(count, 1) << "round " << round;
    int tag = -1;
    for (int i = 0; i < count; ++i) {
      auto parsed = rec::Parse(rec::Split(kv->GetString(stored_key::ExchangeRecordEntry(i))));
      ASSERT_TRUE(parsed) << "round " << round << ": entry " << i << " of " << count << " is missing or damaged";
      if (i == 0) tag = parsed->videos;
      EXPECT_EQ(parsed->videos, tag) << "round " << round << ": entry " << i << " is from another save";
      EXPECT_EQ(parsed->amount, 100 + i);
    }
    EXPECT_EQ(count, tag % 7 + 1) << "round " << round << ": the count is not the one saved with the entries";
    // The child may have saved further rounds after the last number read, so the stored round can
    // be later than that one but not earlier.
    EXPECT_GE(tag, last) << "a reported save was lost";
  }
}

// The child fails one expired PayPal withdrawal after another: each round stores a fresh
// "Pending" record without videos (round n created n seconds after the first), then lets
// the check fail it, which gives back the 10 dollars it charged. Whenever it is
// killed, the store must show the record's state and the balances from the same moment.
DateTime RefundRoundBase() { return DateTime::FromCivil(2025, 12, 1); }

// Two saves per round: first the pending order, then its failure together with the refund. A kill
// can fall between them, and both resulting states are accepted by the test below.
void FailRound(WithdrawalRecords& g, int n) {
  const DateTime created = RefundRoundBase().AddSeconds(n);
  g.Restore({rec::Make(created, ExchangeType::Paypal, 10, PaypalExchangeState::Pending, 0)});
  g.CheckExchangeRecord(false);
}

// The stored balance is compared with the number of refunds that the surviving record implies, so
// a state saved without its money, or money without its state, gives a difference of 10 dollars.
TEST(ExchangeRecordCrash, KilledDuringRefundsStateAndBalancesAgree) {
  for (int round = 0; round < 30; ++round) {
    testing::TempFolder folder("dg-game");
    testing::KilledChild child([&](int reportFd) { RoundsUntilKilled(folder.path(), reportFd, FailRound); });
    ASSERT_TRUE(child.started());
    int wanted = 2 + round * 5, last = -1, n = 0;
    while (last < wanted && child.Read(n)) last = n;
    const int status = child.Kill();
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself";

    auto kv = KeyValueStore::Open(folder.path());
    ASSERT_EQ(kv->GetInt(stored_key::kExchangeRecord), 1);
    auto r = rec::Parse(rec::Split(kv->GetString(stored_key::ExchangeRecordEntry(0))));
    ASSERT_TRUE(r) << "round " << round;
    // The seconds since the base date give back the round number. A record 12 seconds after it
    // means rounds 0 to 11 were refunded, 120 dollars; if it is already failed, its own refund
    // makes 130.
    int at = static_cast<int>(r->created.Seconds() - RefundRoundBase().Seconds());
    // Stored but not yet failed: the rounds before it refunded; failed: its own too.
    int refunds = r->state == PaypalExchangeState::Normal ? at + 1 : at;
    ASSERT_TRUE(r->state == PaypalExchangeState::Normal || r->state == PaypalExchangeState::Pending);
    EXPECT_EQ(kv->GetInt(stored_key::kDiamond), 0) << "round " << round << ": the order charged no diamonds";
    EXPECT_FLOAT_EQ(kv->GetFloat(stored_key::kPaypal), 10.0f * static_cast<float>(refunds))
        << "round " << round << ", record " << at;
  }
}

}  // namespace
}  // namespace dg
