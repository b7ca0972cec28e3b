// The money tree inside the real game scene: it loads its payout before the main screen
// pays the offline earnings, and its state carries over to the next start.
#include <string>

#include <gtest/gtest.h>

#include "platform/store/key_value_store.h"
#include "platform/time/date_time.h"
#include "services/player_service.h"
#include "support/game_test.h"
#include "tree/money_game_board.h"

namespace dg::testing {
namespace {

class TreeInGameSceneTest : public GameTest {
 protected:
  static inline const std::string kTree = "/Canvas/Main/MoneyTree";
};

TEST_F(TreeInGameSceneTest, OfflineEarningsUseTheStoredPayout) {
  // 95 seconds away at 7 diamonds a tap: 9.5 taps' worth, 66.5, which rounds to even 66.
  store().SetInt("MoneyStandard", 7);
  store().SetInt("CurUpgradeStandard", 81);
  store().SetInt("diamond", 100);
  store().SetString("LastTime", DateTime::UtcNow().AddSeconds(-95).ToStoredText());
  LoadScene(1);
  ASSERT_NE(MoneyGameBoard::Instance(), nullptr);
  EXPECT_EQ(PlayerService::Instance()->CurMoneyStandard, 7);
  EXPECT_EQ(PlayerService::Instance()->DiamondNum(), 166);
  EXPECT_EQ(TextAt(kTree + "/Upgrade/MoneyStandard"), "7");
  EXPECT_EQ(TextAt(kTree + "/Upgrade/UpgradeNeedMoney"), "81");
}

TEST_F(TreeInGameSceneTest, WhatTheTreeStoresIsThereAtTheNextStart) {
  LoadScene(1);
  PlayerService::Instance()->SetDiamondNum(1000);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(Press(kTree + "/Upgrade"));
  ASSERT_TRUE(Press(kTree + "/AutoClick"));
  Advance(3.5);  // the boost's taps, and a time stamp
  const int diamondsBefore = PlayerService::Instance()->DiamondNum();
  ASSERT_TRUE(store().HasKey("LastTime"));

  RestartGame();
  LoadScene(1);
  EXPECT_EQ(PlayerService::Instance()->CurMoneyStandard, 5);
  EXPECT_EQ(TextAt(kTree + "/Upgrade/UpgradeNeedMoney"), MoneyGameBoard::FormatUpgradeCost(
                                                             PlayerService::Instance()->CurUpgradeStandard));
  EXPECT_EQ(TextAt(kTree + "/AutoClick/Badge/Count"), "2");
  EXPECT_FALSE(MoneyGameBoard::Instance()->autoBoostRunning());
  // No wall time passed, so at most the half second since the last stamp is paid.
  EXPECT_GE(PlayerService::Instance()->DiamondNum(), diamondsBefore);
  EXPECT_LE(PlayerService::Instance()->DiamondNum(), diamondsBefore + 5);
}

}  // namespace
}  // namespace dg::testing
