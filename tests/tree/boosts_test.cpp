// The auto and double boosts, their offer panels and the congratulation panels.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "panels/panel_manager.h"
#include "platform/ads/scripted_ad_sdk.h"
#include "platform/engine/tween.h"
#include "platform/drivers/store/key_value_store.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/image.h"
#include "platform/engine/ui/slider.h"
#include "platform/engine/ui/text.h"
#include "services/game_service.h"
#include "services/player_service.h"
#include "tree/money_game_board.h"
#include "tree/tree_fixture.h"

namespace dg::testing {
namespace {

// Drives the money tree's two timed boosts and checks what they pay, show and store as game time
// is stepped forward. A test puts its stored values in place before Build, because the board takes
// them up there, then presses buttons, advances time and compares payments, countdown texts and
// board state. A boost starts from the player's stock of uses or, when that is empty, from a
// rewarded video, and both ways are followed through to the end of the boost, a hidden tree or a
// restart. The offer and congratulation panels are run from small tables, one row per variant.
constexpr float kFrame = 1.0f / 60.0f;

class BoostTest : public TreeTest {
 protected:
  // The auto boost's countdown is the object with the "(1)" suffix and the double boost's is the
  // plain one; with the two paths swapped, a test would read the other boost's clock.
  std::string AutoTimer() { return TextAt(kTree + "/TimeBG (1)"); }
  std::string DoubleTimer() { return TextAt(kTree + "/TimeBG"); }
  // Records the auto countdown text at every paid tap.
  void RecordAutoTexts() {
    // The listener compares against the balance at this moment, so the first paid tap already
    // counts as a rise.
    last_ = diamonds();
    PlayerService::Instance()->DiamondNumAddListener([this](int now) {
      // A fall in the balance, such as an upgrade's price, adds no text, and neither does a
      // payment made while the countdown is hidden. So entry n of the list belongs to the n-th
      // paid tap of the boost.
      if (now > last_ && Shown(kTree + "/TimeBG (1)")) autoTexts.push_back(AutoTimer());
      last_ = now;
    });
  }
  int last_ = 0;
  std::vector<std::string> autoTexts;
};

// One tap at the start and one per half second for thirty seconds make 1 + 60 = 61. The checks at
// 15.25 s and 30.25 s fall between two taps, so a small rounding of frame times does not move a
// tap across them.
TEST_F(BoostTest, AutoBoostMakesSixtyOneTapsOverThirtySeconds) {
  Build();
  WatchPayments();
  RecordAutoTexts();
  ASSERT_TRUE(Press(kTree + "/AutoClick"));
  EXPECT_EQ(TextAt(kTree + "/AutoClick/Badge/Count"), "2");
  EXPECT_EQ(store().GetInt("AutoClick"), 2);
  EXPECT_FALSE(ButtonAt(kTree + "/AutoClick").IsInteractable());
  EXPECT_TRUE(Shown(kTree + "/TimeBG (1)"));
  EXPECT_EQ(payments.size(), 1u) << "the first automatic tap comes at once";

  Advance(15.25);
  EXPECT_TRUE(board().autoBoostRunning());
  // Taps at 0, 0.5, 1.0 and so on up to 15.0 s: 1 + 30 = 31.
  EXPECT_EQ(payments.size(), 31u);
  // Press reports true even for a button that is not interactable, so the unchanged stock of 2 is
  // what shows that the press had no effect.
  ASSERT_TRUE(Press(kTree + "/AutoClick"));
  EXPECT_EQ(PlayerService::Instance()->AutoClick(), 2) << "a running boost cannot be started again from its button";
  Advance(15);
  EXPECT_EQ(payments.size(), 61u);
  ASSERT_EQ(autoTexts.size(), 61u);
  // The text is the time left, rounded up to whole seconds. The tap at 0.5 s has 29.5 s left and
  // still reads 30s, the one at 29.5 s has half a second left and reads 1s, and the last, at 30.0
  // s, reads 0s.
  EXPECT_EQ(autoTexts[0], "30s");
  EXPECT_EQ(autoTexts[1], "30s");
  EXPECT_EQ(autoTexts[2], "29s");
  EXPECT_EQ(autoTexts[58], "1s");
  EXPECT_EQ(autoTexts[59], "1s");
  EXPECT_EQ(autoTexts[60], "0s");
  for (int amount : payments) EXPECT_EQ(amount, 2);

  // At 30.25 s the 61st tap has been paid, but the boost stays on through the half second that
  // follows it, until 30.5 s.
  EXPECT_TRUE(board().autoBoostRunning());
  Advance(0.5);  // the last wait ends and the boost switches off
  EXPECT_EQ(payments.size(), 61u);
  EXPECT_FALSE(board().autoBoostRunning());
  EXPECT_TRUE(ButtonAt(kTree + "/AutoClick").IsInteractable());
  EXPECT_FALSE(Shown(kTree + "/TimeBG (1)"));
  Advance(5);
  EXPECT_EQ(payments.size(), 61u);
  EXPECT_EQ(store().GetInt("AutoClick"), 2);
}

// The boost adds a fixed amount to the payout of the moment. Started at payout 5 it captures 5, so
// a tap pays 5 + 5 = 10; after the upgrade to 6 it pays 6 + 5 = 11, not 12; once the boost is over
// it pays 6.
TEST_F(BoostTest, DoubleBoostAddsThePayoutCapturedAtItsStart) {
  store().SetInt("MoneyStandard", 5);
  store().SetInt("CurUpgradeStandard", 49);
  Build();
  SetDiamonds(1000);
  WatchPayments();
  ASSERT_TRUE(Press(kTree + "/ClickDouble"));
  EXPECT_EQ(TextAt(kTree + "/ClickDouble/Badge/Count"), "2");
  EXPECT_EQ(board().tempMoney(), 5);
  EXPECT_FALSE(ButtonAt(kTree + "/ClickDouble").IsInteractable());
  EXPECT_TRUE(Shown(kTree + "/Rainbow"));
  EXPECT_TRUE(Shown(kTree + "/TimeBG"));
  EXPECT_EQ(DoubleTimer(), "120s");
  auto* rainbow = Find(kTree + "/Rainbow")->GetComponent<Image>();
  EXPECT_FLOAT_EQ(rainbow->fillAmount(), 0.0f);

  Tap();
  EXPECT_EQ(payments.back(), 10);
  EXPECT_EQ(TextAt(kTree + "/MoneyPool"), "+10");
  Advance(1.0 + 1.0 / kDecorationPosesPerSecond + kFrame);  // filled on the next decoration step
  EXPECT_FLOAT_EQ(rainbow->fillAmount(), 1.0f);
  EXPECT_EQ(DoubleTimer(), "119s");

  ASSERT_TRUE(Press(kTree + "/Upgrade"));
  EXPECT_EQ(PlayerService::Instance()->CurMoneyStandard, 6);
  EXPECT_EQ(board().tempMoney(), 5) << "an upgrade does not change the captured payout";
  Tap();
  EXPECT_EQ(payments.back(), 11);

  // With the wait above, a little over 119.5 of the 120 seconds are now gone, so the countdown
  // shows its last second; one more second takes it past the end.
  Advance(118.5);
  EXPECT_EQ(DoubleTimer(), "1s");
  EXPECT_TRUE(board().doubleBoostRunning());
  Advance(1.0);
  EXPECT_FALSE(board().doubleBoostRunning());
  EXPECT_EQ(board().tempMoney(), 0);
  EXPECT_FALSE(Shown(kTree + "/Rainbow"));
  EXPECT_FALSE(Shown(kTree + "/TimeBG"));
  EXPECT_TRUE(ButtonAt(kTree + "/ClickDouble").IsInteractable());
  Tap();
  EXPECT_EQ(payments.back(), 6);
}

TEST_F(BoostTest, DoubleBoostCountsEveryTapTwiceOnThePaypalBar) {
  Build();
  CountStages();
  ASSERT_TRUE(Press(kTree + "/ClickDouble"));
  Tap();
  Tap();
  EXPECT_EQ(board().paypalClickIndex(), 4);
  // The bar starts at 0.25 on a fresh install and gains 0.05 per counted tap: 0.25 + 4 * 0.05 =
  // 0.45.
  EXPECT_FLOAT_EQ(Bar().value(), 0.45f);
  EXPECT_EQ(stages, 0);
  Tap();  // 4 + 2 passes the stage; the excess is dropped
  EXPECT_EQ(stages, 1);
  EXPECT_EQ(board().paypalClickIndex(), 0);
  EXPECT_EQ(board().paypalIndex(), 1);
}

TEST_F(BoostTest, BothBoostsTogetherPayTheBoostedAmountAndCountTwice) {
  Build();
  CountStages();
  // The double boost has to start first. The auto boost's first tap comes at once with its press,
  // and in the other order it would pay 2 instead of the 4 expected of all 61 payments.
  ASSERT_TRUE(Press(kTree + "/ClickDouble"));
  ASSERT_TRUE(Press(kTree + "/AutoClick"));
  Advance(30.5 + kFrame);
  ASSERT_EQ(payments.size(), 61u);
  for (int amount : payments) EXPECT_EQ(amount, 4);
  // Three double-counted taps per stage: 61 taps reach 20 stages and leave 2 counted.
  EXPECT_EQ(stages, 20);
  EXPECT_EQ(board().paypalClickIndex(), 2);
  EXPECT_TRUE(board().doubleBoostRunning());
  EXPECT_FALSE(board().autoBoostRunning());
}

TEST_F(BoostTest, WithNoUsesLeftTheButtonOpensTheOfferAndAVideoStartsTheBoost) {
  store().SetInt("AutoClick", 0);
  Build();
  WatchPayments();
  ASSERT_TRUE(Press(kTree + "/AutoClick"));
  ASSERT_TRUE(IsOpen(static_cast<int>(UIPanelType::AutoEarnPanel)));
  EXPECT_FALSE(board().autoBoostRunning());
  EXPECT_EQ(TextAt("/Canvas/SubPanels/AutoEarnPanel/BG/Button/Text (1)"), "0");

  ads->SetReady(AdFormat::RewardedVideo, true);
  ASSERT_TRUE(Press("/Canvas/SubPanels/AutoEarnPanel/BG/Button"));
  EXPECT_FALSE(IsOpen(static_cast<int>(UIPanelType::AutoEarnPanel))) << "the panel closes at once";
  EXPECT_FALSE(Find("/Canvas/SubPanels/AutoEarnPanel")->activeSelf());
  Step();
  EXPECT_FALSE(board().autoBoostRunning()) << "nothing starts before the video's reward";
  EXPECT_TRUE(payments.empty());

  ads->CompleteVideo();
  Step();
  EXPECT_TRUE(board().autoBoostRunning());
  EXPECT_EQ(payments.size(), 1u);
  EXPECT_EQ(PlayerService::Instance()->AutoClick(), 0) << "a boost bought with a video leaves the stock";
  // The default of -1 keeps a missing key from passing for a stored 0.
  EXPECT_EQ(store().GetInt("AutoClick", -1), 0);
  EXPECT_EQ(TextAt(kTree + "/AutoClick/Badge/Count"), "0");
}

// No video is made ready before the press, so the offer closes without a reward. The six seconds
// leave time for a late start to show itself, and the stock must not drop below 0 either.
TEST_F(BoostTest, DoubleOfferWithoutAReadyVideoStartsNothing) {
  store().SetInt("DoubleClick", 0);
  Build();
  ASSERT_TRUE(Press(kTree + "/ClickDouble"));
  ASSERT_TRUE(IsOpen(static_cast<int>(UIPanelType::ClickDoublePanel)));
  ASSERT_TRUE(Press("/Canvas/SubPanels/ClickDoublePanel/BG/Button"));
  EXPECT_FALSE(IsOpen(static_cast<int>(UIPanelType::ClickDoublePanel)));
  Advance(6);
  EXPECT_FALSE(board().doubleBoostRunning());
  EXPECT_EQ(board().tempMoney(), 0);
  EXPECT_EQ(PlayerService::Instance()->DoubleClick(), 0);
}

TEST_F(BoostTest, TheOfferExitClosesWithoutAskingForAVideo) {
  store().SetInt("DoubleClick", 0);
  Build();
  ASSERT_TRUE(Press(kTree + "/ClickDouble"));
  // Forgets the calls made up to here, so that the count below covers the exit button alone.
  ads->ClearCalls();
  ASSERT_TRUE(Press("/Canvas/SubPanels/ClickDoublePanel/BG/Exit"));
  EXPECT_FALSE(IsOpen(static_cast<int>(UIPanelType::ClickDoublePanel)));
  EXPECT_EQ(ads->Count("Show", AdFormat::RewardedVideo), 0);
  // The count follows the stock while the panel lives.
  PlayerService::Instance()->SetDoubleClick(3);
  // The panel was closed above, yet its text still follows the stock: closing hides the panel and
  // leaves its object alive.
  EXPECT_EQ(TextAt("/Canvas/SubPanels/ClickDoublePanel/BG/Button/Text (1)"), "3");
}

TEST_F(BoostTest, ASecondRewardWhileTheBoostRunsStartsItOver) {
  Build();
  WatchPayments();
  // The board is called directly because the button is off while the boost runs, so a second press
  // could not bring about the second start this test needs.
  board().StartAutoBoost();
  Advance(10.25);
  const size_t before = payments.size();
  EXPECT_EQ(before, 21u);
  board().StartAutoBoost();
  Advance(30.5 + kFrame);
  // The second start replaces the first run. After 10.25 s 21 taps are paid and 40 are still to
  // come; those 40 are dropped and a full 61 follow, giving 82. Two runs side by side would pay
  // more.
  EXPECT_EQ(payments.size(), before + 61);
  EXPECT_FALSE(board().autoBoostRunning());
  EXPECT_TRUE(ButtonAt(kTree + "/AutoClick").IsInteractable());
}

TEST_F(BoostTest, HidingTheTreeEndsItsBoostsCleanly) {
  Build();
  ASSERT_TRUE(Press(kTree + "/ClickDouble"));
  ASSERT_TRUE(Press(kTree + "/AutoClick"));
  Advance(2);
  Find(kTree)->SetActive(false);
  // Shown again at once, so the checks below see the state the hiding left behind: buttons free,
  // captured payout back at 0, and no countdown or rainbow taken up again.
  Find(kTree)->SetActive(true);
  EXPECT_EQ(board().tempMoney(), 0);
  EXPECT_TRUE(ButtonAt(kTree + "/AutoClick").IsInteractable());
  EXPECT_TRUE(ButtonAt(kTree + "/ClickDouble").IsInteractable());
  EXPECT_FALSE(Shown(kTree + "/TimeBG"));
  EXPECT_FALSE(Shown(kTree + "/TimeBG (1)"));
  EXPECT_FALSE(Shown(kTree + "/Rainbow"));
}

TEST_F(BoostTest, BoostsDoNotSurviveARestartButTheStockDoes) {
  Build();
  ASSERT_TRUE(Press(kTree + "/AutoClick"));
  ASSERT_TRUE(Press(kTree + "/ClickDouble"));
  Advance(3);
  RestartGame();
  Build();
  EXPECT_FALSE(board().autoBoostRunning());
  EXPECT_FALSE(board().doubleBoostRunning());
  EXPECT_EQ(board().tempMoney(), 0);
  // Each press took one use from the starting stock of 3, and the use stays spent although the
  // restart cut its boost short.
  EXPECT_EQ(TextAt(kTree + "/AutoClick/Badge/Count"), "2");
  EXPECT_EQ(TextAt(kTree + "/ClickDouble/Badge/Count"), "2");
}

// The two offers share one template and one base; each variant keeps its own look, its
// own stock and its own boost.
struct OfferCase {
  UIPanelType type;
  const char* path;
  const char* title;
  const char* art;
  int stock;
  bool autoBoost;
};

TEST_F(BoostTest, EachOfferShowsItsOwnBoostAndStartsIt) {
  store().SetInt("AutoClick", 5);
  store().SetInt("DoubleClick", 7);
  Build();
  for (OfferCase c :
       {OfferCase{UIPanelType::AutoEarnPanel, "AutoEarnPanel", "AUTO TAP", "Art/Tree/offer_auto.svg", 5, true},
        OfferCase{UIPanelType::ClickDoublePanel, "ClickDoublePanel", "DOUBLE TAP", "Art/Tree/offer_double.svg", 7,
                  false}}) {
    SCOPED_TRACE(c.path);
    const std::string panel = std::string("/Canvas/SubPanels/") + c.path;
    // Opened directly, since with 5 and 7 uses in stock the tree's own buttons would start a boost
    // instead of showing the offer.
    PanelManager::Instance()->PushPanel(c.type);
    ASSERT_TRUE(IsOpen(static_cast<int>(c.type)));
    EXPECT_EQ(TextAt(panel + "/BG/Ribbon/Title"), c.title);
    EXPECT_EQ(Find(panel + "/BG/Art")->GetComponent<Image>()->sprite, c.art);
    EXPECT_EQ(TextAt(panel + "/BG/Button/Text (1)"), std::to_string(c.stock));
    ads->SetReady(AdFormat::RewardedVideo, true);
    ASSERT_TRUE(Press(panel + "/BG/Button"));
    ads->CompleteVideo();
    Step();
    EXPECT_EQ(board().autoBoostRunning(), c.autoBoost);
    EXPECT_EQ(board().doubleBoostRunning(), !c.autoBoost);
    // Longer than either boost, 30.5 s and 120 s, so the next row starts with none running and its
    // checks see its own boost alone.
    Advance(121);
  }
  EXPECT_EQ(PlayerService::Instance()->AutoClick(), 5);
  EXPECT_EQ(PlayerService::Instance()->DoubleClick(), 7);
}

struct CongratulationCase {
  UIPanelType type;
  const char* path;
  const char* art;
  const char* desc;
};

TEST_F(BoostTest, CongratulationPanelsReadTheUsesWonAndCloseThemselves) {
  Build();
  for (CongratulationCase c : {CongratulationCase{UIPanelType::CongratulationDoublePanel, "CongratulationDoublePanel",
                                                  "Art/Tree/offer_double.svg", "Free double-tap boosts won"},
                               CongratulationCase{UIPanelType::CongratulationAutoPanel, "CongratulationAutoPanel",
                                                  "Art/Tree/offer_auto.svg", "Free auto-tap boosts won"}}) {
    const std::string panel = std::string("/Canvas/SubPanels/") + c.path;
    // Set before the panel is pushed, because the panel reads the count when it is shown.
    GameService::Instance()->RewardCount = 3;
    PanelManager::Instance()->PushPanel(c.type);
    ASSERT_TRUE(IsOpen(static_cast<int>(c.type))) << c.path;
    EXPECT_EQ(TextAt(panel + "/BG/Count"), "x3");
    EXPECT_EQ(Find(panel + "/BG/Art")->GetComponent<Image>()->sprite, c.art);
    EXPECT_EQ(TextAt(panel + "/BG/Desc"), c.desc);
    ASSERT_TRUE(Press(panel + "/BG/Button"));
    EXPECT_FALSE(IsOpen(static_cast<int>(c.type)));
    // The panel object can still be found after closing, so the second showing below may reuse it
    // and must refresh its text from x3 to x1.
    EXPECT_FALSE(Find(panel)->activeSelf());

    GameService::Instance()->RewardCount = 1;
    PanelManager::Instance()->PushPanel(c.type);
    EXPECT_EQ(TextAt(panel + "/BG/Count"), "x1") << "the text is read at every showing";
    PanelManager::Instance()->PopPanel(c.type);
  }
}

}  // namespace
}  // namespace dg::testing
