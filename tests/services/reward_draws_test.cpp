/*
 * Checks that the random PayPal and diamond offers stay in the range their balance calls for. Each
 * test seeds the shared RewardDraws, then walks a table of balances, sets each on the
 * PlayerService singleton and draws many times. The balance has to be set before drawing, because
 * the draw calls take no argument.
 */
#include "services/reward_draws.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "services/player_service.h"
#include "support/game_test.h"

namespace dg {
namespace {

class RewardDrawsTest : public testing::GameTest {
 protected:
  RewardDraws& draws() { return *RewardDraws::Instance(); }
};

TEST_F(RewardDrawsTest, PaypalOfferRangeFollowsTheBalance) {
  struct Case {
    float balance, low, high;
  } cases[] = {
      {0, 280, 300}, {249.99f, 280, 300}, {250, 80, 100}, {499, 80, 100}, {500, 50, 80},
      {799, 50, 80}, {800, 20, 30},       {899, 20, 30},  {900, 2, 5},    {5000, 2, 5},
  };
  draws().SeedRandom(7);
  for (const Case& c : cases) {
    PlayerService::Instance()->SetPaypalNum(c.balance);
    // Each extreme starts at the opposite end, so the first draw in range replaces both.
    float lowest = c.high, highest = c.low;
    for (int i = 0; i < 2000; ++i) {
      float v = draws().PaypalOffer();
      ASSERT_GE(v, c.low) << "balance " << c.balance;
      ASSERT_LE(v, c.high) << "balance " << c.balance;
      lowest = std::min(lowest, v);
      highest = std::max(highest, v);
    }
    // The draw spreads over the whole range.
    EXPECT_LT(lowest, c.low + (c.high - c.low) * 0.05f);
    // For 280 to 300 the margin is 1: some draw must exceed 299, and another fall below 281.
    EXPECT_GT(highest, c.high - (c.high - c.low) * 0.05f);
  }
}

TEST_F(RewardDrawsTest, DiamondOfferFollowsTheBalance) {
  struct Case {
    int diamonds, low, high;  // high included
  } cases[] = {
      {0, 20, 29},   {49, 20, 29}, {50, 15, 24}, {99, 15, 24}, {100, 10, 19}, {150, 10, 14},  {200, 10, 11},
      {249, 10, 11}, {250, 8, 10}, {300, 5, 7},  {499, 5, 7},  {500, 1, 4},   {100000, 1, 4},
  };
  draws().SeedRandom(11);
  for (const Case& c : cases) {
    PlayerService::Instance()->SetDiamondNum(c.diamonds);
    std::set<int> seen;
    for (int i = 0; i < 500; ++i) seen.insert(draws().DiamondOffer());
    EXPECT_EQ(*seen.begin(), c.low) << "diamonds " << c.diamonds;
    EXPECT_EQ(*seen.rbegin(), c.high) << "diamonds " << c.diamonds;
    // With both ends matched, the count rules out gaps: 250 diamonds must give 8, 9 and 10.
    EXPECT_EQ(seen.size(), static_cast<size_t>(c.high - c.low + 1)) << "diamonds " << c.diamonds;
  }
}

}  // namespace
}  // namespace dg
