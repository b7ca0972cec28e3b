/*
 * Checks the player's four stored properties and the texts in which the balances are shown. A
 * setter changes the value in memory, writes it to the store under its own key and calls that
 * property's listeners, even if the value is the same as before. Registering a listener calls the
 * whole list at once, so several tests clear their record afterwards to count later calls only.
 * The format tests at the end call plain functions and tie the price check to the rounding of the
 * shown text.
 */
#include "services/player_service.h"

#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <string>
#include <vector>

#include "services/balance_format.h"
#include "services/stored_keys.h"
#include "support/game_test.h"

namespace dg {
namespace {

class PlayerServiceTest : public testing::GameTest {
 protected:
  // Bound once, when the fixture is built, so a test that restarts the game has to ask Instance()
  // again.
  PlayerService& wallet = *PlayerService::Instance();
};

TEST_F(PlayerServiceTest, RegistrationCallsEveryListenerTheNewOneLast) {
  wallet.SetDiamondNum(7);
  std::vector<std::string> calls;
  wallet.DiamondNumAddListener([&](int v) { calls.push_back("first " + std::to_string(v)); });
  EXPECT_EQ(calls, (std::vector<std::string>{"first 7"}));
  wallet.DiamondNumAddListener([&](int v) { calls.push_back("second " + std::to_string(v)); });
  EXPECT_EQ(calls, (std::vector<std::string>{"first 7", "first 7", "second 7"}));
}

TEST_F(PlayerServiceTest, SettingTheSameValueStoresAndNotifiesAgain) {
  int told = 0;
  wallet.DiamondNumAddListener([&](int) { ++told; });
  // Drops the call made by the registration itself.
  told = 0;
  wallet.SetDiamondNum(0);  // the value it already holds
  EXPECT_EQ(told, 1);
  ASSERT_TRUE(store().HasKey(stored_key::kDiamond));
  // The default of -1 tells a stored 0 from a missing entry.
  EXPECT_EQ(store().GetInt(stored_key::kDiamond, -1), 0);
}

// Each of the four properties stores under its own key and tells only its own listeners.
TEST_F(PlayerServiceTest, EachPropertyStoresUnderItsKeyAndTellsItsListeners) {
  std::vector<std::string> told;
  wallet.PaypalNumAddListener([&](float v) { told.push_back("paypal " + FormatPaypal(v)); });
  wallet.DiamondNumAddListener([&](int v) { told.push_back("diamond " + std::to_string(v)); });
  wallet.AutoClickAddListener([&](int v) { told.push_back("auto " + std::to_string(v)); });
  wallet.DoubleClickAddListener([&](int v) { told.push_back("double " + std::to_string(v)); });
  told.clear();

  wallet.SetPaypalNum(12.5f);
  wallet.SetDiamondNum(40);
  wallet.SetAutoClick(2);
  wallet.SetDoubleClick(5);
  EXPECT_EQ(told, (std::vector<std::string>{"paypal 12.50", "diamond 40", "auto 2", "double 5"}));
  EXPECT_FLOAT_EQ(store().GetFloat(stored_key::kPaypal), 12.5f);
  EXPECT_EQ(store().GetInt(stored_key::kDiamond), 40);
  EXPECT_EQ(store().GetInt(stored_key::kAutoClick), 2);
  EXPECT_EQ(store().GetInt(stored_key::kDoubleClick), 5);
  EXPECT_FLOAT_EQ(wallet.PaypalNum(), 12.5f);
  EXPECT_EQ(wallet.DiamondNum(), 40);
  EXPECT_EQ(wallet.AutoClick(), 2);
  EXPECT_EQ(wallet.DoubleClick(), 5);
}

TEST_F(PlayerServiceTest, ListenerRegisteredByAListenerIsSafeAndToldOnce) {
  int inner = 0;
  bool registered = false;
  wallet.DiamondNumAddListener([&](int) {
    // Registering calls this listener again, so without the flag, set before the inner
    // registration, it would register without end.
    if (registered) return;
    registered = true;
    wallet.DiamondNumAddListener([&](int) { ++inner; });
  });
  // The round of calls already under way must not reach the new listener as well, or this would be
  // 2.
  EXPECT_EQ(inner, 1);  // told by its own registration
  wallet.SetDiamondNum(3);
  EXPECT_EQ(inner, 2);
}

TEST_F(PlayerServiceTest, WorkingValuesNeitherStoreNorNotify) {
  int told = 0;
  wallet.DiamondNumAddListener([&](int) { ++told; });
  told = 0;
  wallet.SetPickedLevelDiamonds(4);
  wallet.SetTapPayout(3);
  wallet.SetUpgradeCost(18);
  EXPECT_EQ(told, 0);
  // Not only the four property keys: the store must hold nothing at all.
  EXPECT_TRUE(store().Keys().empty());
}

TEST_F(PlayerServiceTest, BalancesReadZeroUntilLoadedEvenWithStoredValues) {
  store().SetInt(stored_key::kDiamond, 900);
  store().SetFloat(stored_key::kPaypal, 55.0f);
  RestartGame();
  // A new service doesn't pick up the 900 by itself. Setting a balance before it is loaded would
  // overwrite the stored one.
  PlayerService* fresh = PlayerService::Instance();
  EXPECT_EQ(fresh->DiamondNum(), 0);
  EXPECT_EQ(fresh->PaypalNum(), 0.0f);
  EXPECT_EQ(fresh->AutoClick(), 0);
}

TEST_F(PlayerServiceTest, AddingDiamondsSaturatesAtTheEndsOfTheRange) {
  // The sum stops at the int limits: INT_MAX - 1 plus 5 gives INT_MAX, where plain int addition
  // would overflow. Zero is no limit, so 10 - 15 leaves -5.
  struct Case {
    int start, delta, expected;
  } cases[] = {
      {10, 5, 15},
      {10, -15, -5},
      {INT_MAX - 1, 5, INT_MAX},
      {INT_MAX, INT_MAX, INT_MAX},
      {INT_MIN + 1, -5, INT_MIN},
      {INT_MIN, INT_MIN, INT_MIN},
  };
  for (const Case& c : cases) {
    wallet.SetDiamondNum(c.start);
    wallet.AddDiamonds(c.delta);
    EXPECT_EQ(wallet.DiamondNum(), c.expected) << c.start << " + " << c.delta;
    EXPECT_EQ(store().GetInt(stored_key::kDiamond), c.expected);
  }
}

TEST(BalanceFormat, DiamondTexts) {
  // Three digits are kept, and rounding may move to the next unit: 999999 would round to 1000K and
  // shows as "1M".
  struct Case {
    int n;
    const char* text;
  } cases[] = {
      {0, "0"},           {999, "999"},   {1000, "1K"},    {1001, "1K"},    {2500, "2.5K"},
      {12345, "12.3K"},   {999999, "1M"}, {1000000, "1M"}, {1000001, "1M"}, {2500000, "2.5M"},
      {INT_MAX, "2.15B"}, {-5, "-5"},     {-5000, "-5K"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatDiamonds(c.n), c.text) << c.n;
}

TEST(BalanceFormat, PaypalTexts) {
  // Unlike diamonds, this balance is never shortened: large values are grouped and keep two
  // decimals.
  struct Case {
    float value;
    const char* text;
  } cases[] = {
      {0.0f, "0.00"},
      {12.5f, "12.50"},
      {150.0f, "150.00"},
      {3.456f, "3.46"},
      {2.675f, "2.67"},  // 2.675f is a little below 2.675
      {1234567.0f, "1,234,567.00"},
      {-2.5f, "-2.50"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatPaypal(c.value), c.text) << c.value;
}

// A price check compares the balance in the cents the player sees, rounded as the text is.
TEST(BalanceFormat, CentsAreTheOnesShown) {
  // 1e20 is far more cents than a long long holds, so the result stops at the largest value.
  struct Case {
    float value;
    long long cents;
  } cases[] = {
      {199.996f, 20000},  // shown "200.00"
      {199.994f, 19999},  // shown "199.99"
      {0.125f, 12},       // exactly half a cent: shown "0.12"
      {2.675f, 267},      // a little below 2.675: shown "2.67"
      {-0.004f, 0},       // shown "-0.00"
      {-2.5f, -250},     {1e20f, std::numeric_limits<long long>::max()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PaypalCents(c.value), c.cents) << c.value << " shown " << FormatPaypal(c.value);
  }
  // 199.996 is less than 200 but is shown as "200.00", so it meets the price with 20000 cents;
  // 199.994 has 19999 and doesn't.
  EXPECT_TRUE(ShowsAtLeastDollars(199.996f, 200));
  EXPECT_FALSE(ShowsAtLeastDollars(199.994f, 200));
  // Converting NaN to an integer has no defined result in C++, so it needs its own answer; 0 cents
  // can't meet a price above zero.
  EXPECT_EQ(PaypalCents(std::numeric_limits<float>::quiet_NaN()), 0);
}

}  // namespace
}  // namespace dg
