// The money tree inside the real game scene: it loads its payout before the main screen
// pays the offline earnings, its state carries over to the next start, and the reward
// panels of its PayPal bar wait for the player to be in play with nothing open.
#include <string>

#include <gtest/gtest.h>

#include "flow/game_manager.h"
#include "flow/game_states.h"
#include "panels/base_panel.h"
#include "panels/panel_manager.h"
#include "platform/drivers/store/key_value_store.h"
#include "platform/time/date_time.h"
#include "services/player_service.h"
#include "support/game_test.h"
#include "tree/money_game_board.h"

namespace dg::testing {
namespace {

class TreeInGameSceneTest : public GameTest {
 protected:
  static inline const std::string kTree = "/Canvas/Main/MoneyTree";
  State CurrentState() { return GameManager::Instance()->stateMachine.CurState(); }
  std::string OpenPanel() {
    BasePanel* top = PanelManager::Instance()->TopPanel();
    return top ? PanelTypeName(top->uIPanelType) : "";
  }
  int Impressions() {
    int n = 0;
    for (const std::string& e : analytics.names()) n += e == "PayPal_impression";
    return n;
  }
  // Closes the open cash reward with its exit and counts how many more open, one after
  // another, until none is left.
  int RewardsOpenedOneByOne() {
    int opened = 0;
    while (OpenPanel() == "PaypalReward" && opened < 100) {
      ++opened;
      Advance(3.1);  // its exit shows after three seconds
      if (!Press("/Canvas/SubPanels/PaypalReward/BG/Exit")) break;
      Step();
    }
    return opened;
  }
};

// An auto boost taps on under the start menu: the stages it reaches there open nothing
// until the player presses Start, and then their one cash reward.
TEST_F(TreeInGameSceneTest, BoostStagesUnderTheMenuWaitForPlay) {
  store().SetString("NoviceRewards", "2025/12/01 00:00:00");  // the new-player offer is over
  LoadScene(1);
  ASSERT_TRUE(Press("/Canvas/Menu/Start"));
  ASSERT_TRUE(Press(kTree + "/AutoClick"));
  ASSERT_TRUE(Press("/Canvas/Main/GameBoard/Home"));
  Advance(31);  // the whole boost: 61 taps, a stage every fifth
  EXPECT_EQ(OpenPanel(), "") << "no cash reward over the start menu";
  EXPECT_EQ(CurrentState(), State::MenuState);
  EXPECT_EQ(Impressions(), 0);
  EXPECT_EQ(store().GetInt("PaypalIndex", -9), 0) << "all twelve stages were counted";
  EXPECT_TRUE(MoneyGameBoard::Instance()->paypalRewardWaiting());

  ASSERT_TRUE(Press("/Canvas/Menu/Start"));
  Step();
  EXPECT_EQ(OpenPanel(), "PaypalReward");
  EXPECT_EQ(RewardsOpenedOneByOne(), 1);
  EXPECT_EQ(CurrentState(), State::GameState) << "closing it leaves the player in play";
  EXPECT_FALSE(MoneyGameBoard::Instance()->paypalRewardWaiting());
}

// The auto boost's 30 seconds are not spent behind popups: the stages it reaches in play
// (a stage every five taps) wait and open one cash reward when it ends.
TEST_F(TreeInGameSceneTest, AutoBoostStagesWaitAsOneRewardUntilItEnds) {
  store().SetString("NoviceRewards", "2025/12/01 00:00:00");
  LoadScene(1);
  ASSERT_TRUE(Press("/Canvas/Menu/Start"));
  ASSERT_TRUE(Press(kTree + "/AutoClick"));
  Advance(10);  // twenty taps: four stages
  EXPECT_EQ(OpenPanel(), "") << "no cash reward while the boost runs";
  EXPECT_EQ(Impressions(), 0);
  EXPECT_TRUE(MoneyGameBoard::Instance()->paypalRewardWaiting());
  Advance(21);  // the boost ends
  ASSERT_FALSE(MoneyGameBoard::Instance()->autoBoostRunning());
  EXPECT_EQ(RewardsOpenedOneByOne(), 1) << "the stages it reached are one reward";
  EXPECT_EQ(Impressions(), 1);
}

// A level completed during a boost keeps its own reward panel; the boost's stages open
// theirs once it is closed and the boost has ended.
TEST_F(TreeInGameSceneTest, ALevelsRewardIsNotReplacedByABoostStage) {
  store().SetString("NoviceRewards", "2025/12/01 00:00:00");
  LoadScene(1);
  ASSERT_TRUE(Press("/Canvas/Menu/Start"));
  ASSERT_TRUE(Press(kTree + "/AutoClick"));
  GameManager::Instance()->ChangeState(State::MidfieldState);  // the level is complete
  Advance(MidfieldState::kUntilRewardSeconds);
  ASSERT_EQ(OpenPanel(), "PaypalReward");
  Advance(5);  // ten more taps: two stages
  EXPECT_EQ(Impressions(), 1) << "the level's panel stays as it opened";
  EXPECT_EQ(CurrentState(), State::MidfieldState);
  EXPECT_EQ(store().GetInt("curlevel", 1), 2);
  PanelManager::Instance()->PopPanel(UIPanelType::PaypalReward);
  EXPECT_EQ(CurrentState(), State::GameState);
  Step();
  EXPECT_EQ(OpenPanel(), "") << "the boost still runs";
  Advance(25);
  EXPECT_EQ(OpenPanel(), "PaypalReward") << "the boost's stages, once it ended";
  EXPECT_EQ(Impressions(), 2);
}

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
  EXPECT_EQ(TextAt(kTree + "/Upgrade/UpgradeNeedMoney"),
            MoneyGameBoard::FormatUpgradeCost(PlayerService::Instance()->CurUpgradeStandard));
  EXPECT_EQ(TextAt(kTree + "/AutoClick/Badge/Count"), "2");
  EXPECT_FALSE(MoneyGameBoard::Instance()->autoBoostRunning());
  // No wall time passed, so at most the half second since the last stamp is paid.
  EXPECT_GE(PlayerService::Instance()->DiamondNum(), diamondsBefore);
  EXPECT_LE(PlayerService::Instance()->DiamondNum(), diamondsBefore + 5);
}

}  // namespace
}  // namespace dg::testing
