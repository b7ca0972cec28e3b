// The PayPal and diamond reward panels: the offer drawn by balance, the video gate, the
// hidden exit, and the credit when the flying icons land.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/game_clips.h"
#include "flow/game_manager.h"
#include "screens/fly_to_counter.h"
#include "flow/game_states.h"
#include "panels/panel_manager.h"
#include "platform/engine/game_object.h"
#include "platform/drivers/store/key_value_store.h"
#include "screens/diamond_reward_panel.h"
#include "screens/lucky_spin_panel.h"
#include "screens/paypal_reward_panel.h"
#include "screens/screens_fixture.h"
#include "services/game_service.h"
#include "services/player_service.h"
#include "services/withdrawal_records.h"

namespace dg::testing {
namespace {

const std::string kPaypalPanel = "/Canvas/SubPanels/PaypalReward";
const std::string kDiamondPanel = "/Canvas/SubPanels/DiamondReward";

class RewardPanelTest : public ScreensTest {
 protected:
  void Start(float paypal = 0, int diamonds = 0) {
    store().SetFloat("paypal", paypal);
    store().SetInt("diamond", diamonds);
    Boot();
    Play();
    ads.ClearCalls();
  }
  PaypalRewardPanel& Paypal() { return *static_cast<PaypalRewardPanel*>(panels().GetPanel(UIPanelType::PaypalReward)); }
  DiamondRewardPanel& Diamond() {
    return *static_cast<DiamondRewardPanel*>(panels().GetPanel(UIPanelType::DiamondReward));
  }
  // Opens the PayPal panel as the main screen's gifts do.
  void OpenPaypal(bool videoAllowed = true) {
    panels().PushPanel(UIPanelType::PaypalReward, PaypalRewardOffer{.videoAllowed = videoAllowed});
  }
  int VideosShown() { return ads.Count("Show", AdFormat::RewardedVideo); }
  int LiveIcons(const std::string& pool) {
    GameObject* p = Find("/Canvas/Pools/" + pool);
    int n = 0;
    for (int i = 0; i < p->childCount(); ++i)
      if (!p->child(i)->destroyed()) ++n;
    return n;
  }
};

// Exactly 40 still counts as free; the next test takes 40.01, where the video begins.
TEST_F(RewardPanelTest, AtFortyDollarsTheClaimPaysWithoutAVideo) {
  Start(40.0f);
  OpenPaypal();
  EXPECT_FALSE(Shown(kPaypalPanel + "/BG/Confirm/ADS"));
  float offer = Paypal()._fPaypalValue;
  ASSERT_TRUE(Press(kPaypalPanel + "/BG/Confirm"));
  EXPECT_EQ(VideosShown(), 0);
  EXPECT_EQ(OpenPanel(), "") << "the panel closes at once";
  Advance(1.5);
  EXPECT_FLOAT_EQ(wallet().PaypalNum(), 40.0f + offer);
}

TEST_F(RewardPanelTest, AboveFortyDollarsTheClaimWaitsForTheVideo) {
  Start(40.01f);
  OpenPaypal();
  EXPECT_TRUE(Shown(kPaypalPanel + "/BG/Confirm/ADS"));
  float offer = Paypal()._fPaypalValue;
  VideoReady();
  ASSERT_TRUE(Press(kPaypalPanel + "/BG/Confirm"));
  EXPECT_EQ(VideosShown(), 1);
  // Two seconds is longer than the icons' flight, so a claim started by the press itself would
  // already have been credited here.
  Advance(2);
  EXPECT_FLOAT_EQ(wallet().PaypalNum(), 40.01f) << "nothing before the reward";
  EXPECT_EQ(OpenPanel(), "PaypalReward");
  WatchVideo();
  EXPECT_EQ(Events("PayPal_reward_success"), 1);
  EXPECT_EQ(OpenPanel(), "");
  Advance(1.5);
  EXPECT_FLOAT_EQ(wallet().PaypalNum(), 40.01f + offer);
}

TEST_F(RewardPanelTest, AVideoClosedWithoutItsRewardPaysNothingAndTheClaimCanBePressedAgain) {
  Start(100.0f);
  OpenPaypal();
  VideoReady();
  ASSERT_TRUE(Press(kPaypalPanel + "/BG/Confirm"));
  // The argument false means closed without a reward. The panel must stay open and its button must
  // not remain locked, which the second video proves.
  ads.DeliverClosed(false);
  Advance(2);
  EXPECT_FLOAT_EQ(wallet().PaypalNum(), 100.0f);
  EXPECT_EQ(OpenPanel(), "PaypalReward");
  VideoReady();
  ASSERT_TRUE(Press(kPaypalPanel + "/BG/Confirm"));
  EXPECT_EQ(VideosShown(), 2);
}

TEST_F(RewardPanelTest, ThePrizeOfTheLuckySpinNeverAsksForAVideo) {
  Start(500.0f);
  // A balance of 500 is far above the 40 dollar limit, so only the flag can be what keeps the
  // video away.
  OpenPaypal(/*videoAllowed=*/false);
  EXPECT_FALSE(Shown(kPaypalPanel + "/BG/Confirm/ADS"));
  ASSERT_TRUE(Press(kPaypalPanel + "/BG/Confirm"));
  EXPECT_EQ(VideosShown(), 0);
  Advance(1.5);
  EXPECT_GT(wallet().PaypalNum(), 500.0f);
}

// Closing a reward panel pays nothing, so its words say what collects the offer: the
// claim, or the video when one plays — never that the reward is already the player's.
TEST_F(RewardPanelTest, TheHintSaysWhatCollectsTheOffer) {
  struct Case {
    float paypal;
    bool videoAllowed;
    const char* hint;
  } cases[] = {{40.0f, true, "Claim to add it to your balance"},
               {40.01f, true, "Watch a video to collect it"},
               {500.0f, false, "Claim to add it to your balance"}};
  Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hint);
    // The balance changes while the game runs, with no new boot, so the hint has to be worked out
    // at each opening and not once at creation.
    wallet().SetPaypalNum(c.paypal);
    OpenPaypal(c.videoAllowed);
    EXPECT_EQ(TextAt(kPaypalPanel + "/BG/Hint"), c.hint);
    panels().PopPanel(UIPanelType::PaypalReward);
  }
  // The diamonds are always behind a video, and paid double.
  panels().PushPanel(UIPanelType::DiamondReward);
  EXPECT_EQ(TextAt(kDiamondPanel + "/BG/Title/Label"), "DIAMONDS");
  EXPECT_EQ(TextAt(kDiamondPanel + "/BG/Hint"), "Watch a video to collect 2x!");
  EXPECT_EQ(TextAt(kDiamondPanel + "/BG/Confirm/Label"), "WATCH x2");
}

TEST_F(RewardPanelTest, TheCreditLandsOnePointFourSecondsAfterTheClaimAsTheIconsArrive) {
  Start(0.0f);
  OpenPaypal();
  // Three decimals tell the exact value from the shown one: a credit taken from the label would be
  // 283.46. Setting the field after opening works because the claim reads it when Confirm is
  // pressed.
  Paypal()._fPaypalValue = 283.456f;  // as if drawn
  ASSERT_TRUE(Press(kPaypalPanel + "/BG/Confirm"));
  EXPECT_EQ(OpenPanel(), "");
  EXPECT_EQ(LiveIcons("Paypal"), 5);
  EXPECT_EQ(Events("PayPal_click"), 1);
  EXPECT_EQ(Events("PayPal_reward_success"), 1);
  // 1.35 s is just before the landing and the further 0.1 s, 1.45 s in all, just after it.
  Advance(1.35);
  EXPECT_FLOAT_EQ(wallet().PaypalNum(), 0.0f);
  EXPECT_EQ(TextAt(kMain + "/UPBG/PaypalShow/Paypal"), "0.00");
  Advance(0.1);
  EXPECT_FLOAT_EQ(wallet().PaypalNum(), 283.456f) << "the full value, not the two-decimal text";
  EXPECT_FLOAT_EQ(store().GetFloat("paypal"), 283.456f);
  EXPECT_EQ(TextAt(kMain + "/UPBG/PaypalShow/Paypal"), "283.46");
  Step();
  EXPECT_EQ(LiveIcons("Paypal"), 0) << "every icon is gone once it arrived";
}

TEST_F(RewardPanelTest, AClaimChimesAndEachIconPingsAsItReachesTheCounter) {
  struct Case {
    const char* name;
    std::string confirm;
    UIPanelType panel;
  };
  for (const Case& c : {Case{"paypal", kPaypalPanel + "/BG/Confirm", UIPanelType::PaypalReward},
                        Case{"diamond", kDiamondPanel + "/BG/Confirm", UIPanelType::DiamondReward}}) {
    Start(0.0f);
    VideoReady();
    // With the video disallowed the PayPal claim goes through on the press; the diamond claim
    // needs WatchVideo below. Both then reach the same flight.
    if (c.panel == UIPanelType::PaypalReward) OpenPaypal(false);
    else panels().PushPanel(c.panel);
    // Cleared after the opening, so that sounds made by booting or by showing the panel are not
    // counted.
    audio.Clear();
    ASSERT_TRUE(Press(c.confirm)) << c.name;
    if (c.panel == UIPanelType::DiamondReward) WatchVideo();
    Step();
    auto count = [this](int clip) { return std::count(audio.heard().begin(), audio.heard().end(), clip); };
    EXPECT_EQ(count(kClipClaim), 1) << c.name;
    EXPECT_EQ(count(kClipCoin), 0) << c.name << ": no icon has arrived yet";
    Advance(FlyToCounter::kTotalSeconds + 0.1);
    EXPECT_EQ(count(kClipCoin), FlyToCounter::kIcons) << c.name;
    panels().PopPanel(c.panel);
  }
}

TEST_F(RewardPanelTest, AnOfferIsShownWithTwoDecimals) {
  Start(0.0f);
  OpenPaypal();
  float offer = Paypal()._fPaypalValue;
  char expected[32];
  // Formats the unrounded offer itself, so the label has to round the way printf does, not cut
  // digits off.
  std::snprintf(expected, sizeof expected, "%.2f", static_cast<double>(offer));
  EXPECT_EQ(TextAt(kPaypalPanel + "/BG/Value"), expected);
}

TEST_F(RewardPanelTest, TheExitIsHiddenForThreeSecondsAndCreditsNothing) {
  Start(10.0f);
  GameManager::Instance()->ChangeState(State::MidfieldState);  // a level was completed
  Advance(MidfieldState::kUntilRewardSeconds);
  EXPECT_EQ(OpenPanel(), "PaypalReward");
  Advance(2.9);
  EXPECT_FALSE(Shown(kPaypalPanel + "/BG/Exit"));
  Advance(0.15);
  EXPECT_TRUE(Shown(kPaypalPanel + "/BG/Exit"));
  ASSERT_TRUE(Press(kPaypalPanel + "/BG/Exit"));
  EXPECT_EQ(OpenPanel(), "");
  EXPECT_EQ(CurrentState(), State::GameState) << "closing the panel returns to play";
  Advance(2);
  EXPECT_FLOAT_EQ(wallet().PaypalNum(), 10.0f);
  EXPECT_EQ(LiveIcons("Paypal"), 0);
}

TEST_F(RewardPanelTest, ReplacingThePaypalPanelAlsoReturnsToPlay) {
  Start();
  GameManager::Instance()->ChangeState(State::MidfieldState);
  Advance(MidfieldState::kUntilRewardSeconds);
  panels().PushPanel(UIPanelType::DiamondReward);
  EXPECT_EQ(CurrentState(), State::GameState);
  EXPECT_EQ(OpenPanel(), "DiamondReward");
}

// Both ends belong to the range, as the test compares with at least and at most.
struct PaypalRange {
  float balance;
  float low, high;
};

class PaypalOfferTest : public RewardPanelTest, public ::testing::WithParamInterface<PaypalRange> {};

TEST_P(PaypalOfferTest, TheOfferDependsOnTheBalance) {
  const PaypalRange& r = GetParam();
  Start(r.balance);
  // The offer is random and drawn anew at each opening; forty draws make it unlikely that a wrong
  // range passes by luck.
  for (int i = 0; i < 40; ++i) {
    OpenPaypal();
    float offer = Paypal()._fPaypalValue;
    EXPECT_GE(offer, r.low) << "balance " << r.balance;
    EXPECT_LE(offer, r.high) << "balance " << r.balance;
    panels().PopPanel(UIPanelType::PaypalReward);
  }
}

// Cases come in pairs around each limit, and the limit itself belongs to the higher balance: 900
// draws 2 to 5, while 899.99 draws 20 to 30. The offer shrinks as the balance grows.
INSTANTIATE_TEST_SUITE_P(Boundaries, PaypalOfferTest,
                         ::testing::Values(PaypalRange{900.0f, 2, 5}, PaypalRange{899.99f, 20, 30},
                                           PaypalRange{800.0f, 20, 30}, PaypalRange{799.99f, 50, 80},
                                           PaypalRange{500.0f, 50, 80}, PaypalRange{499.99f, 80, 100},
                                           PaypalRange{250.0f, 80, 100}, PaypalRange{249.99f, 280, 300},
                                           PaypalRange{0.0f, 280, 300}));

struct DiamondRange {
  int diamonds;
  int low, high;  // both included
};

class DiamondOfferTest : public RewardPanelTest, public ::testing::WithParamInterface<DiamondRange> {};

TEST_P(DiamondOfferTest, TheDrawnOfferDependsOnTheDiamonds) {
  const DiamondRange& r = GetParam();
  Start(0, r.diamonds);
  for (int i = 0; i < 40; ++i) {
    panels().PushPanel(UIPanelType::DiamondReward);
    int offer = Diamond()._fDiamondValue;
    EXPECT_GE(offer, r.low);
    EXPECT_LE(offer, r.high);
    EXPECT_EQ(TextAt(kDiamondPanel + "/BG/Value"), std::to_string(offer));
    panels().PopPanel(UIPanelType::DiamondReward);
  }
}

// Fewer diamonds bring a larger offer: 500 draws 1 to 4, 499 draws 5 to 7 and 49 draws 20 to 29.
INSTANTIATE_TEST_SUITE_P(Boundaries, DiamondOfferTest,
                         ::testing::Values(DiamondRange{500, 1, 4}, DiamondRange{499, 5, 7}, DiamondRange{49, 20, 29}));

TEST_F(RewardPanelTest, APresetDiamondPrizeIsPaidDoubleAfterTheVideo) {
  Start(0, 100);
  records().AddExchangeRecord(ExchangeType::Paypal, 100);
  panels().PushPanel(UIPanelType::DiamondReward, DiamondRewardOffer{.prize = 2000});
  EXPECT_EQ(TextAt(kDiamondPanel + "/BG/Value"), "2,000");
  VideoReady();
  ASSERT_TRUE(Press(kDiamondPanel + "/BG/Confirm"));
  EXPECT_EQ(VideosShown(), 1);
  EXPECT_EQ(OpenPanel(), "DiamondReward") << "open until the reward comes";
  WatchVideo();
  EXPECT_EQ(OpenPanel(), "");
  EXPECT_EQ(records().Records()[0][4], "1") << "the video counts toward the pending withdrawal";
  EXPECT_EQ(LiveIcons("Diamond"), 5);
  Advance(1.3);
  EXPECT_EQ(wallet().DiamondNum(), 100);
  Advance(0.2);
  EXPECT_EQ(wallet().DiamondNum(), 4100);
  EXPECT_EQ(store().GetInt("diamond"), 4100);
  // The next opening without a prize draws one by the diamonds (4100: 1 to 4): the preset
  // is not left over for it.
  panels().PushPanel(UIPanelType::DiamondReward);
  EXPECT_GE(Diamond()._fDiamondValue, 1);
  EXPECT_LE(Diamond()._fDiamondValue, 4);
}

TEST_F(RewardPanelTest, TheDiamondClaimAlwaysNeedsAVideo) {
  Start(0, 100);
  panels().PushPanel(UIPanelType::DiamondReward);
  // The press is accepted, yet without a video it neither pays nor closes the panel.
  ASSERT_TRUE(Press(kDiamondPanel + "/BG/Confirm"));  // no video ready
  Advance(6);
  EXPECT_EQ(wallet().DiamondNum(), 100);
  EXPECT_EQ(OpenPanel(), "DiamondReward");
  ASSERT_TRUE(Press(kDiamondPanel + "/BG/Exit"));
  EXPECT_EQ(OpenPanel(), "");
  Advance(2);
  EXPECT_EQ(wallet().DiamondNum(), 100) << "exit credits nothing";
}

TEST_F(RewardPanelTest, TheOfferOfTheShowingIsPaidEvenIfThePanelReopensDuringTheFlight) {
  Start(0.0f);
  OpenPaypal();
  Paypal()._fPaypalValue = 281.0f;
  ASSERT_TRUE(Press(kPaypalPanel + "/BG/Confirm"));
  OpenPaypal();  // a new showing draws a new offer before the icons land
  // The two values tell the cases apart: the amount must be fixed at the claim, 281, since reading
  // the field at landing would credit 299.
  Paypal()._fPaypalValue = 299.0f;
  Advance(1.5);
  EXPECT_FLOAT_EQ(wallet().PaypalNum(), 281.0f);
}

TEST_F(RewardPanelTest, ALateRewardPaysButClosesNoOtherPanel) {
  Start(100.0f);
  OpenPaypal();
  VideoReady();
  ASSERT_TRUE(Press(kPaypalPanel + "/BG/Confirm"));
  Advance(3.1);
  // PopPanel closes whatever is open, whichever type it is given. The reward handler must
  // therefore close only while its own panel is the open one, or it would shut Set here.
  panels().PushPanel(UIPanelType::Set);  // the player went on meanwhile
  float offer = Paypal()._fPaypalValue;
  WatchVideo();
  EXPECT_EQ(OpenPanel(), "Set");
  Advance(1.5);
  EXPECT_FLOAT_EQ(wallet().PaypalNum(), 100.0f + offer);
}

TEST_F(RewardPanelTest, ThePanelsShowTheBalances) {
  Start(12.5f, 2500);
  OpenPaypal();
  Step();
  EXPECT_EQ(TextAt(kPaypalPanel + "/PaypalShow/Paypal"), "12.50");
  EXPECT_EQ(TextAt(kPaypalPanel + "/DiamondShow/Diamond"), "2.5K");
  panels().PushPanel(UIPanelType::DiamondReward);
  Step();
  EXPECT_EQ(TextAt(kDiamondPanel + "/DiamondShow/Diamond"), "2.5K");
  wallet().SetDiamondNum(7);
  EXPECT_EQ(TextAt(kDiamondPanel + "/DiamondShow/Diamond"), "7");
}

// ---- A kill between a watched video and its reward ----

// The spin's prize is owed from the commit that counts its video: a kill while the wheel
// turns leaves it to the next start, which pays the boost uses at once or opens the prize's
// panel once play begins, and never again after that.
TEST_F(RewardPanelTest, AKillWhileTheWheelTurnsLeavesItsPrizeToTheNextStart) {
  struct Case {
    int id;
    int autoClick;  // the stored uses after the next start
    int doubleClick;
    const char* panel;  // the panel that opens in play
  } cases[] = {{6, 4, 3, ""}, {7, 3, 6, ""}, {3, 3, 3, "DiamondReward"}, {0, 3, 3, "PaypalReward"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    RestartGame();
    store().SetInt("AutoClick", 3);
    store().SetInt("DoubleClick", 3);
    store().SetInt("SpinIndex", 0);
    Start(0, 100);
    ASSERT_TRUE(Press(kMain + "/LuckySpin"));
    auto* wheel = static_cast<LuckySpinPanel*>(panels().GetPanel(UIPanelType::LuckySpin));
    wheel->SetRewardID(c.id);
    VideoReady();
    ASSERT_TRUE(Press(PanelPath(UIPanelType::LuckySpin) + "/BG/Free"));
    // The video ends here; its reward runs on the game's next frame, in the child.
    ads.CompleteVideo();
    ASSERT_EQ(KilledAfter([&] {
                Step();
                Advance(2.0);  // the wheel turns
              }),
              "");
    EXPECT_EQ(OnDisk()->GetInt("SpinIndex"), 1) << "the spin was used";

    RestartGame();
    Boot();
    EXPECT_EQ(store().GetInt("AutoClick"), c.autoClick);
    EXPECT_EQ(store().GetInt("DoubleClick"), c.doubleClick);
    EXPECT_EQ(TextAt(kMain + "/MoneyTree/AutoClick/Badge/Count"), std::to_string(c.autoClick));
    ASSERT_TRUE(Press("/Canvas/Menu/Start"));
    Step();
    EXPECT_EQ(OpenPanel(), c.panel);
    if (c.id == 3) {
      EXPECT_EQ(TextAt(kDiamondPanel + "/BG/Value"), "5,000");
    }
    if (c.id == 0) {
      EXPECT_EQ(TextAt(kPaypalPanel + "/BG/Hint"), PaypalRewardPanel::kHintClaim) << "no video asked";
    }
    if (*c.panel) {
      Advance(3.1);  // the exit shows
      ASSERT_TRUE(Press("/Canvas/SubPanels/" + std::string(c.panel) + "/BG/Exit"));
    }

    // Paid once: neither the next start nor the next entry into play pays it again.
    RestartGame();
    Boot();
    Play();
    Step();
    EXPECT_EQ(OpenPanel(), "");
    EXPECT_EQ(store().GetInt("AutoClick"), c.autoClick);
    EXPECT_EQ(store().GetInt("DoubleClick"), c.doubleClick);
  }
}

// The wheel's prize step closes the wheel only: a panel that opened over the turning wheel
// (as the level's reward did) stays open; the prize is paid and its panel opens once play
// resumes with nothing open.
TEST_F(RewardPanelTest, TheWheelsPrizeStepClosesOnlyTheWheel) {
  Start(0, 100);
  ASSERT_TRUE(Press(kMain + "/LuckySpin"));
  static_cast<LuckySpinPanel*>(panels().GetPanel(UIPanelType::LuckySpin))->SetRewardID(3);
  VideoReady();
  ASSERT_TRUE(Press(PanelPath(UIPanelType::LuckySpin) + "/BG/Free"));
  WatchVideo();
  Advance(1.0);
  // The level's reward, pushed over the wheel.
  panels().PushPanel(UIPanelType::PaypalReward, PaypalRewardOffer{.videoAllowed = true});
  Advance(3.0);  // the wheel's prize moment passes
  EXPECT_EQ(OpenPanel(), "PaypalReward") << "the reward on top stays open";
  EXPECT_EQ(store().GetInt("OwedDiamondOffer"), 5000) << "the prize is paid as its panel owed";
  ASSERT_TRUE(Press(kPaypalPanel + "/BG/Exit"));
  Step();
  EXPECT_EQ(OpenPanel(), "DiamondReward") << "the prize's panel opens once play resumes";
  EXPECT_EQ(TextAt(kDiamondPanel + "/BG/Value"), "5,000");
}

// The diamonds a watched video earns are owed from the commit that counts it: a kill while
// their icons fly pays them at the next start, once, and the video counts once.
TEST_F(RewardPanelTest, AKillWhileTheDiamondsFlyPaysThemOnceAtTheNextStart) {
  Start(0, 100);
  records().AddExchangeRecord(ExchangeType::Paypal, 100);
  panels().PushPanel(UIPanelType::DiamondReward, DiamondRewardOffer{.prize = 2000});
  VideoReady();
  ASSERT_TRUE(Press(kDiamondPanel + "/BG/Confirm"));
  ads.CompleteVideo();  // its reward runs on the next frame, in the child
  ASSERT_EQ(KilledAfter([&] {
              Step();
              Advance(0.7);  // the icons are on their way
            }),
            "");
  EXPECT_EQ(OnDisk()->GetInt("diamond"), 100) << "not yet landed";

  RestartGame();
  Boot();
  EXPECT_EQ(wallet().DiamondNum(), 4100);
  EXPECT_EQ(TextAt(kMain + "/UPBG/DiamondShow/Diamond"), "4.1K");
  ASSERT_EQ(records().Records().size(), 1u);
  EXPECT_EQ(records().Records()[0][4], "1") << "the video counted once";
  Play();
  Advance(2);
  EXPECT_EQ(OpenPanel(), "") << "the offer was claimed: it does not open again";
  RestartGame();
  Boot();
  EXPECT_EQ(store().GetInt("diamond"), 4100) << "paid once";
}

}  // namespace
}  // namespace dg::testing
