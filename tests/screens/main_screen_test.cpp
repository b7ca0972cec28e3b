// The main screen as the player sees it: balances and level at start, offline earnings,
// the gifts and their cool-downs, the skip reward and the server switch.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>

#include "flow/game_manager.h"
#include "flow/game_states.h"
#include "panels/panel_manager.h"
#include "puzzle/board_control.h"
#include "screens/diamond_reward_panel.h"
#include "screens/paypal_reward_panel.h"
#include "platform/engine/event_system.h"
#include "platform/engine/game_object.h"
#include "platform/engine/input_key.h"
#include "platform/drivers/store/disk_faults.h"
#include "platform/drivers/store/key_value_store.h"
#include "platform/host/host.h"
#include "platform/time/date_time.h"
#include "platform/engine/ui/image.h"
#include "platform/engine/ui/text.h"
#include "screens/main_manager.h"
#include "screens/offline_earnings.h"
#include "screens/screens_fixture.h"
#include "screens/welcome_back_panel.h"
#include "services/game_service.h"
#include "services/player_service.h"
#include "services/withdrawal_records.h"

namespace dg::testing {
namespace {

class MainScreenTest : public ScreensTest {
 protected:
  std::string PaypalText() { return TextAt(kMain + "/UPBG/PaypalShow/Paypal"); }
  std::string DiamondText() { return TextAt(kMain + "/UPBG/DiamondShow/Diamond"); }
  std::string LevelText() { return TextAt(kMain + "/LevelBG/LevelNum"); }
  // Away for `seconds` (negative: a stamp in the future) with the tree paying `perTap`.
  void LeftAgo(double seconds, int perTap) {
    store().SetString("LastTime", DateTime::UtcNow().AddSeconds(-seconds).ToStoredText());
    store().SetInt("MoneyStandard", perTap);
  }
  void ClosePanel() { panels().PopPanel(UIPanelType::PaypalReward); }
  // The reward panels, with what their opener handed them.
  PaypalRewardPanel& PaypalPanel() {
    return *static_cast<PaypalRewardPanel*>(panels().GetPanel(UIPanelType::PaypalReward));
  }
  DiamondRewardPanel& DiamondPanel() {
    return *static_cast<DiamondRewardPanel*>(panels().GetPanel(UIPanelType::DiamondReward));
  }
  // The panel of `type` was asked for: it is open, or its template (another part of the
  // game) could not be loaded yet.
  bool Requested(UIPanelType type) {
    std::string name = PanelTypeName(type);
    return OpenPanel() == name || log.Contains("PanelManager: panel " + name + " could not be created");
  }
};

TEST_F(MainScreenTest, FirstLaunchShowsLevelOneAndEmptyBalancesAndPaysNothingOffline) {
  Boot();
  EXPECT_EQ(LevelText(), "LEVEL 1");
  EXPECT_EQ(PaypalText(), "0.00");
  EXPECT_EQ(DiamondText(), "0");
  EXPECT_EQ(wallet().DiamondNum(), 0);
  EXPECT_TRUE(log.Contains("offline earnings: the last stamp is \"\""));
  EXPECT_FALSE(log.Contains("offline earnings: away for")) << "no stamp, no time away";
}

TEST_F(MainScreenTest, WhatTheStoreHadToSayIsShownOnceInANoticeThePlayerCloses) {
  const std::string sentence =
      "Your saved progress could not be read, so the game has started afresh. The old save was kept on this device.";
  hostServices.storeOpened = StoreStatus::StartedAfresh;  // as the store found a damaged save
  Boot();
  ASSERT_EQ(OpenPanel(), "Notice");
  EXPECT_TRUE(Shown(PanelPath(UIPanelType::Notice) + "/BG/Button"));
  EXPECT_EQ(TextAt(PanelPath(UIPanelType::Notice) + "/BG/Content"), sentence);
  Step();
  EXPECT_EQ(OpenPanel(), "Notice") << "it stays until the player closes it";
  ASSERT_TRUE(Press(PanelPath(UIPanelType::Notice) + "/BG/Button"));
  EXPECT_EQ(OpenPanel(), "");
  EXPECT_FALSE(Shown(PanelPath(UIPanelType::Notice)));
  // Once a launch: the game scene starting again says nothing more.
  LoadScene(1);
  EXPECT_EQ(OpenPanel(), "");
}

// The device fills up, fails or turns read only during play: the game plays on, the
// player is told once, and what they did meanwhile is saved once writing works again.
TEST_F(MainScreenTest, WhenTheDeviceRefusesWritesThePlayerIsToldOnceAndProgressIsSavedOnceItTakesThem) {
  const std::pair<disk_faults::Fault, const char*> cases[] = {
      {disk_faults::Fault::DiskFull, "Your device is full, so your progress is not being saved."},
      {disk_faults::Fault::IoError, "Your progress cannot be saved on this device right now."},
      {disk_faults::Fault::ReadOnly, "Your progress cannot be saved on this device right now."},
  };
  disk_faults::Install();
  for (const auto& [fault, sentence] : cases) {
    SCOPED_TRACE(sentence);
    RestartGame();  // the store now opens its save through the layer that can fail
    store().SetInt("diamond", 100);
    store().SetFloat("paypal", 0.0f);
    Boot();
    ASSERT_EQ(OpenPanel(), "");
    auto refusing = std::make_optional<disk_faults::ScopedFault>(fault);
    wallet().AddDiamonds(20);
    host().Store().Batch([](KeyValueStore&) {
      PlayerService::Instance()->AddDiamonds(5);
      PlayerService::Instance()->SetPaypalNum(7.5f);
    });
    Step();
    EXPECT_EQ(DiamondText(), "125");
    ASSERT_EQ(OpenPanel(), "Notice");
    EXPECT_NE(TextAt(PanelPath(UIPanelType::Notice) + "/BG/Content").find(sentence), std::string::npos);
    ASSERT_TRUE(Press(PanelPath(UIPanelType::Notice) + "/BG/Button"));
    wallet().AddDiamonds(1);
    Step();
    EXPECT_EQ(OpenPanel(), "") << "one notice for the one outage";
    {
      auto disk = OnDisk();
      EXPECT_EQ(disk->GetInt("diamond"), 100);
      EXPECT_FLOAT_EQ(disk->GetFloat("paypal"), 0.0f);
    }

    refusing.reset();  // writing works again; the player plays on without changing anything
    Advance(MainManager::kSaveRetrySeconds + 0.5);
    EXPECT_EQ(OpenPanel(), "");
    auto disk = OnDisk();
    EXPECT_EQ(disk->GetInt("diamond"), 126);
    EXPECT_FLOAT_EQ(disk->GetFloat("paypal"), 7.5f);
    EXPECT_TRUE(store().healthy());
  }
}

TEST_F(MainScreenTest, StoredBalancesAndLevelAreShown) {
  store().SetFloat("paypal", 12.5f);
  store().SetInt("diamond", 2500);
  store().SetInt("curlevel", 7);
  Boot();
  EXPECT_EQ(PaypalText(), "12.50");
  EXPECT_EQ(DiamondText(), "2.5K");
  EXPECT_EQ(LevelText(), "LEVEL 7");
}

// The counters of the main screen follow the balances in their short and grouped forms.
TEST_F(MainScreenTest, LargeBalancesShowInTheCountersShortAndGroupedForms) {
  Boot();
  struct Case {
    int diamonds;
    float paypal;
    const char* diamondText;
    const char* paypalText;
  } cases[] = {
      {999, 999.99f, "999", "999.99"},        {1000, 1000.0f, "1K", "1,000.00"},
      {999999, 11345.68f, "1M", "11,345.68"}, {1000000, 99999.99f, "1M", "99,999.99"},
      {999999999, 0.0f, "1B", "0.00"},
  };
  for (const Case& c : cases) {
    PlayerService::Instance()->SetDiamondNum(c.diamonds);
    PlayerService::Instance()->SetPaypalNum(c.paypal);
    EXPECT_EQ(DiamondText(), c.diamondText) << c.diamonds;
    EXPECT_EQ(PaypalText(), c.paypalText) << c.paypal;
  }
}

struct OfflineCase {
  double secondsAway;
  int perTap;
  int award;
};

class OfflineEarningsTest : public MainScreenTest, public ::testing::WithParamInterface<OfflineCase> {};

TEST_P(OfflineEarningsTest, OneTapsWorthForEveryTenSecondsAway) {
  const OfflineCase& c = GetParam();
  store().SetInt("diamond", 100);
  LeftAgo(c.secondsAway, c.perTap);
  Boot();
  EXPECT_EQ(wallet().DiamondNum(), 100 + c.award);
  EXPECT_EQ(store().GetInt("diamond"), 100 + c.award);
}

INSTANTIATE_TEST_SUITE_P(Cases, OfflineEarningsTest,
                         ::testing::Values(OfflineCase{95, 2, 19}, OfflineCase{125, 2, 25},
                                           OfflineCase{15, 1, 2},  // 1.5 goes to the even neighbour
                                           OfflineCase{25, 1, 2},  // and so does 2.5
                                           OfflineCase{3, 2, 1}, OfflineCase{0, 2, 0},
                                           OfflineCase{-600, 2, 0}));  // clock set back: nothing

// The diamonds are credited and stored at start; the panel only says so, and one press closes
// it. A quit before that press (the store as it is on disk) keeps them.
TEST_F(MainScreenTest, WelcomeBackTellsWhatTheTreeEarnedAndForHowLong) {
  store().SetInt("diamond", 100);
  LeftAgo(2 * 3600 + 5 * 60 + 30, 2);  // 7530 s: 753 taps' worth of 2
  Boot();
  const std::string panel = PanelPath(UIPanelType::WelcomeBack);
  ASSERT_EQ(OpenPanel(), "WelcomeBack");
  EXPECT_EQ(TextAt(panel + "/BG/Content"), "Your tree earned 1,506 diamonds in 2 h 5 min");
  EXPECT_EQ(wallet().DiamondNum(), 1606);
  EXPECT_EQ(store().GetInt("diamond"), 1606) << "stored before the player presses anything";
  ASSERT_TRUE(Press(panel + "/BG/Collect"));
  EXPECT_EQ(OpenPanel(), "");
  EXPECT_EQ(wallet().DiamondNum(), 1606) << "collecting tells, it does not pay twice";
  EXPECT_EQ(store().GetInt("diamond"), 1606);
}

// The keys answer the top layer: the welcome-back panel has no close button, so Escape
// keeps it (and the menu's Start behind it is no main button of it); Enter presses its
// main button, Collect; the board under the menu takes no arrow.
TEST_F(MainScreenTest, TheKeysAnswerTheTopPanelOnly) {
  LeftAgo(7530, 2);
  Boot();
  ASSERT_EQ(OpenPanel(), "WelcomeBack");
  world().events().KeyDown(InputKey::Back);
  Step();
  EXPECT_EQ(OpenPanel(), "WelcomeBack") << "no Exit to press";
  EXPECT_TRUE(Shown("/Canvas/Menu")) << "the screen behind took no key";
  world().events().KeyDown(InputKey::Confirm);
  Step();
  EXPECT_EQ(OpenPanel(), "");
  EXPECT_TRUE(Shown("/Canvas/Menu")) << "Enter pressed Collect, not Start";
  // The menu lies over the board: an arrow draws no path under it.
  world().events().KeyDown(InputKey::Up);
  Step();
  EXPECT_FALSE(Shown("/Canvas/Main/GameBoard/Grid10/Mask"));
}

// The time away is paid once: a start that quits at once (before the tree stamps the time
// again) leaves nothing for the next start to pay a second time.
TEST_F(MainScreenTest, TimeAwayIsPaidOnceEvenWhenTheGameQuitsAtOnce) {
  store().SetInt("diamond", 100);
  LeftAgo(7530, 2);
  Boot();
  ASSERT_EQ(store().GetInt("diamond"), 1606);
  Boot();
  EXPECT_EQ(store().GetInt("diamond"), 1606);
  EXPECT_EQ(OpenPanel(), "") << "nothing new was earned";
}

TEST_F(MainScreenTest, NoWelcomeBackWithoutOfflineDiamonds) {
  struct Case {
    const char* why;
    double secondsAway;
  } cases[] = {{"back within a tap's worth", 2}, {"clock set back", -600}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    LeftAgo(c.secondsAway, 2);
    Boot();
    EXPECT_EQ(OpenPanel(), "");
  }
}

TEST_F(MainScreenTest, AFirstLaunchHasNoWelcomeBack) {
  Boot();
  EXPECT_EQ(OpenPanel(), "");
}

TEST(OfflineEarnings, TimeAwayTexts) {
  struct Case {
    double seconds;
    const char* text;
  } cases[] = {{0, "0 s"},
               {45.9, "45 s"},
               {60, "1 min"},
               {7500, "2 h 5 min"},
               {7200, "2 h"},
               {86400 + 4 * 3600 + 59, "1 d 4 h"},
               {3 * 86400 + 60, "3 d"}};
  for (const Case& c : cases) EXPECT_EQ(FormatTimeAway(c.seconds), c.text) << c.seconds;
  EXPECT_EQ(WelcomeBackPanel::Sentence(1, 30), "Your tree earned 1 diamond in 30 s");
}

TEST_F(MainScreenTest, AStampInTheFutureIsLoggedAndTakesNothingAway) {
  store().SetInt("diamond", 100);
  LeftAgo(-3600, 5);
  Boot();
  EXPECT_EQ(wallet().DiamondNum(), 100);
  EXPECT_TRUE(log.Contains("offline earnings: away for -01:00:00"));
  EXPECT_TRUE(log.Contains("in the future"));
}

TEST_F(MainScreenTest, AnUnreadableStampPaysNothing) {
  store().SetInt("diamond", 100);
  store().SetString("LastTime", "yesterday");
  Boot();
  EXPECT_EQ(wallet().DiamondNum(), 100);
  EXPECT_TRUE(log.Contains("\"yesterday\", not a stored date-time"));
}

TEST(OfflineEarnings, YearsAwayAreCappedNotWrapped) {
  DateTime now = DateTime::FromCivil(2026, 1, 1);
  std::string longAgo = DateTime::FromCivil(1971, 1, 1).ToStoredText();
  EXPECT_EQ(OfflineEarnings(longAgo, now, 2000), 2147483647);
}

TEST(OfflineEarnings, TimeSpanTexts) {
  EXPECT_EQ(FormatTimeSpan(95), "00:01:35");
  EXPECT_EQ(FormatTimeSpan(2 * 86400 + 3), "2.00:00:03");
  EXPECT_EQ(FormatTimeSpan(-3600), "-01:00:00");
}

TEST_F(MainScreenTest, PickedUpDiamondsShowApartUntilTheLevelIsComplete) {
  store().SetInt("diamond", 1480);
  Boot();
  Play();
  wallet().SetPickedLevelDiamonds(20);
  wallet().SetDiamondNum(1500);
  EXPECT_EQ(DiamondText(), "1.48K+20");
  GameManager::Instance()->ChangeState(State::MidfieldState);
  EXPECT_EQ(DiamondText(), "1.5K");
}

TEST_F(MainScreenTest, TappingTheAmazonGiftTwiceStartsOneCoolDown) {
  Boot();
  Play();
  // A spin's prize shown before: the gift does not offer it again.
  panels().PushPanel(UIPanelType::DiamondReward, DiamondRewardOffer{.prize = 1000});
  panels().PopPanel(UIPanelType::DiamondReward);
  ASSERT_TRUE(Press(kMain + "/Gift_Amazon"));
  ASSERT_TRUE(Press(kMain + "/Gift_Amazon"));
  EXPECT_EQ(OpenPanel(), "DiamondReward");
  EXPECT_EQ(DiamondPanel().input().prize, 0) << "the gift lets the panel draw its amount";
  EXPECT_NE(TextAt(PanelPath(UIPanelType::DiamondReward) + "/BG/Value"), "1,000");
  EXPECT_FALSE(Interactable(kMain + "/Gift_Amazon"));
  EXPECT_TRUE(Shown(kMain + "/Gift_Amazon/Time"));
  EXPECT_EQ(TextAt(kMain + "/Gift_Amazon/Time"), "02:00");
  Advance(1.01);
  EXPECT_EQ(TextAt(kMain + "/Gift_Amazon/Time"), "01:59");
  Advance(59);
  EXPECT_EQ(TextAt(kMain + "/Gift_Amazon/Time"), "01:00") << "one second per second: only one cool-down runs";
  Advance(59.5);
  EXPECT_EQ(TextAt(kMain + "/Gift_Amazon/Time"), "00:01");
  EXPECT_FALSE(Interactable(kMain + "/Gift_Amazon"));
  Advance(1.0);
  EXPECT_TRUE(Interactable(kMain + "/Gift_Amazon"));
  EXPECT_FALSE(Shown(kMain + "/Gift_Amazon/Time"));
}

// A button whose reward comes only with a video says so with the video mark (as SKIP has),
// never with "FREE": tapped, and the reward closed without a video, it pays nothing.
TEST_F(MainScreenTest, AGiftThatPaysOnlyWithAVideoCarriesTheVideoMark) {
  Boot();
  Play();
  wallet().SetDiamondNum(120);
  struct Case {
    const char* button;
    UIPanelType reward;
  } cases[] = {{"Gift_Amazon", UIPanelType::DiamondReward}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    GameObject* button = Find(kMain + "/" + c.button);
    ASSERT_NE(button, nullptr);
    bool marked = false, saysFree = false;
    std::function<void(GameObject&)> look = [&](GameObject& o) {
      if (!o.activeInHierarchy()) return;
      if (auto* image = o.GetComponent<Image>()) marked = marked || image->sprite == "Art/Main/video.svg";
      if (auto* text = o.GetComponent<Text>()) saysFree = saysFree || text->text() == "FREE";
      for (int i = 0; i < o.childCount(); ++i) look(*o.child(i));
    };
    look(*button);
    EXPECT_TRUE(marked) << "the button shows the video mark";
    EXPECT_FALSE(saysFree);
    ASSERT_TRUE(Press(kMain + "/" + c.button));
    ASSERT_EQ(OpenPanel(), PanelTypeName(c.reward));
    ASSERT_TRUE(Press(std::string("/Canvas/SubPanels/") + PanelTypeName(c.reward) + "/BG/Exit"));
    Advance(2);
    EXPECT_EQ(wallet().DiamondNum(), 120) << "closed without a video: nothing is paid, as the mark says";
  }
}

TEST_F(MainScreenTest, TheChestCoolDownRestoresTheAmazonTipWhileTheAmazonCoolDownRuns) {
  Boot();
  Play();
  std::string cardBefore = Find(kMain + "/Gift_Amazon/ExchangeType")->GetComponent<Image>()->sprite;
  ASSERT_TRUE(Press(kMain + "/Gift_Chest"));
  EXPECT_EQ(OpenPanel(), "PaypalReward");
  EXPECT_TRUE(PaypalPanel().input().videoAllowed);
  EXPECT_FALSE(Interactable(kMain + "/Gift_Chest"));
  EXPECT_FALSE(Shown(kMain + "/Gift_Chest/LuckTip"));
  EXPECT_FALSE(Shown(kMain + "/Gift_Amazon/ReceiveTip"));
  EXPECT_TRUE(Shown(kMain + "/Gift_Chest/Time"));
  const auto& icons = game().CardIcons();
  std::string card = Find(kMain + "/Gift_Amazon/ExchangeType")->GetComponent<Image>()->sprite;
  ASSERT_GE(icons.size(), 8u);
  EXPECT_NE(std::find(icons.begin(), icons.begin() + 8, card), icons.begin() + 8)
      << "the Amazon card shows one of the first eight card icons, not " << card << " (was " << cardBefore << ")";
  ClosePanel();

  Advance(30);
  ASSERT_TRUE(Press(kMain + "/Gift_Amazon"));
  panels().PopPanel(UIPanelType::DiamondReward);
  Advance(90.5);
  EXPECT_TRUE(Interactable(kMain + "/Gift_Chest"));
  EXPECT_TRUE(Shown(kMain + "/Gift_Chest/LuckTip"));
  EXPECT_FALSE(Shown(kMain + "/Gift_Chest/Time"));
  EXPECT_TRUE(Shown(kMain + "/Gift_Amazon/ReceiveTip")) << "the chest governs the Amazon tip";
  EXPECT_FALSE(Interactable(kMain + "/Gift_Amazon")) << "the Amazon cool-down still has 30 seconds";
  Advance(30);
  EXPECT_TRUE(Interactable(kMain + "/Gift_Amazon"));
}

TEST_F(MainScreenTest, ThePaypalGiftCanBeTakenOncePerVisit) {
  Boot();
  Play();
  ASSERT_TRUE(Press(kMain + "/Gift_Paypal"));
  EXPECT_EQ(OpenPanel(), "PaypalReward");
  EXPECT_TRUE(PaypalPanel().input().videoAllowed);
  ClosePanel();
  Advance(300);
  EXPECT_FALSE(Interactable(kMain + "/Gift_Paypal"));
}

TEST_F(MainScreenTest, CashOutOpensTheNoviceOfferUntilANoviceWithdrawalStarted) {
  store().SetString("NoviceRewards", DateTime::UtcNow().AddSeconds(3600).ToStoredText());
  Boot();
  Play();
  panels().PopPanel(UIPanelType::NoviceRedeem);  // the offer of the entry into play
  ASSERT_TRUE(Press(kMain + "/Paypal"));
  EXPECT_TRUE(Requested(UIPanelType::NoviceRedeem));
  store().SetString("NoviceRewardsState", "process");
  panels().PopPanel(UIPanelType::NoviceRedeem);
  log.Clear();
  ASSERT_TRUE(Press(kMain + "/Paypal"));
  EXPECT_TRUE(Requested(UIPanelType::Redeem));
  EXPECT_FALSE(Requested(UIPanelType::NoviceRedeem));
}

// A player who never made the novice order: once the offer's day is over (or when no
// deadline can be read) CASH OUT opens the withdrawal list, and nothing is left open over
// the screen's buttons.
TEST_F(MainScreenTest, CashOutOpensTheListOnceTheNoviceOfferIsOver) {
  Boot();
  Play();
  for (const char* deadline : {"2025/12/01 00:00:00", "tomorrow"}) {
    SCOPED_TRACE(deadline);
    store().SetString("NoviceRewards", deadline);
    ads.ClearCalls();
    ASSERT_TRUE(Press(kMain + "/Paypal"));
    EXPECT_EQ(OpenPanel(), "Redeem");
    EXPECT_TRUE(Shown(PanelPath(UIPanelType::Redeem)));
    panels().PopPanel(UIPanelType::Redeem);
    EXPECT_EQ(OpenPanel(), "");
    EXPECT_EQ(ads.Count("HideBanner"), 1) << "the banner goes with the list";
  }
}

struct SkipCase {
  int picked;
  int expectedDiamonds;
};

class SkipRewardTest : public MainScreenTest, public ::testing::WithParamInterface<SkipCase> {};

TEST_P(SkipRewardTest, APaidSkipCompletesTheLevelAndCountsTheVideo) {
  store().SetInt("diamond", 10);
  Boot();
  Play();
  records().AddExchangeRecord(ExchangeType::Paypal, 100);
  wallet().SetPickedLevelDiamonds(GetParam().picked);
  ASSERT_EQ(BoardControl::Instance()->LevelDiamonds(), 4) << "level 1 holds four diamonds";
  VideoReady();
  ASSERT_TRUE(Press(kMain + "/SkipLevel"));
  EXPECT_EQ(CurrentState(), State::GameState) << "nothing happens before the reward";
  WatchVideo();
  EXPECT_EQ(wallet().DiamondNum(), GetParam().expectedDiamonds);
  EXPECT_EQ(store().GetInt("curlevel"), 2) << "the level counts as completed";
  EXPECT_EQ(records().Records()[0][4], "1") << "the video counts toward the pending withdrawal";
  Advance(MidfieldState::kUntilRewardSeconds);
  EXPECT_EQ(OpenPanel(), "PaypalReward");
}

INSTANTIATE_TEST_SUITE_P(Cases, SkipRewardTest,
                         ::testing::Values(SkipCase{1, 13},    // 10 - 1 + all 4 of the level
                                           SkipCase{0, 10}));  // none picked up: none paid

TEST_F(MainScreenTest, SkipWithoutAVideoChangesNothing) {
  store().SetInt("diamond", 10);
  Boot();
  Play();
  wallet().SetPickedLevelDiamonds(1);
  ASSERT_TRUE(Press(kMain + "/SkipLevel"));
  Advance(6);
  EXPECT_EQ(wallet().DiamondNum(), 10);
  EXPECT_EQ(CurrentState(), State::GameState);
  EXPECT_EQ(store().GetInt("curlevel", 1), 1);
}

TEST_F(MainScreenTest, WithTheServerSwitchOffPaypalSpinAndCashOutAreHidden) {
  Boot(/*serverSwitch=*/false);
  Play();
  EXPECT_FALSE(Shown(kMain + "/UPBG/PaypalShow"));
  EXPECT_FALSE(Shown(kMain + "/LuckySpin"));
  EXPECT_FALSE(Shown(kMain + "/Paypal"));
  EXPECT_FALSE(Shown(kMain + "/Gift_Paypal")) << "the PayPal gift pays dollars only";
  EXPECT_FALSE(Shown(kMain + "/Gift_Chest")) << "so does the chest";
  EXPECT_TRUE(Shown(kMain + "/Gift_Amazon"));
  EXPECT_TRUE(Shown(kMain + "/UPBG/DiamondShow"));
  ASSERT_TRUE(Press(kMain + "/UPBG/DiamondShow"));
  EXPECT_EQ(OpenPanel(), "") << "a tap on the diamonds opens nothing";
}

// With the switch off no path shows or pays dollars: the cash reward stays shut whoever
// asks for it (a gift, the tree's bar while a boost runs, a spin prize, a level), with
// no banner left up, and play goes on.
TEST_F(MainScreenTest, WithTheServerSwitchOffNoCashRewardOpensOrPays) {
  Boot(/*serverSwitch=*/false);
  Play();
  ads.ClearCalls();
  panels().PushPanel(UIPanelType::PaypalReward);
  EXPECT_EQ(OpenPanel(), "");
  EXPECT_FALSE(Shown(PanelPath(UIPanelType::PaypalReward)));
  EXPECT_EQ(Events("PayPal_impression"), 0);
  EXPECT_EQ(ads.Count("HideBanner"), 1);
  EXPECT_EQ(CurrentState(), State::GameState);
  ASSERT_TRUE(Press(kMain + "/MoneyTree/AutoClick"));
  Advance(31);
  EXPECT_EQ(OpenPanel(), "");
  Advance(2);
  EXPECT_FLOAT_EQ(wallet().PaypalNum(), 0.0f);
  EXPECT_FLOAT_EQ(store().GetFloat("paypal", 0.0f), 0.0f);
}

TEST_F(MainScreenTest, WithTheSwitchOnTheBalanceDisplaysOpenTheirScreens) {
  Boot();
  Play();
  ASSERT_TRUE(Press(kMain + "/UPBG/PaypalShow"));
  EXPECT_EQ(Events("Paypal_homepage"), 1);
  EXPECT_TRUE(Requested(UIPanelType::Redeem));
  panels().PopPanel(UIPanelType::Redeem);
  ASSERT_TRUE(Press(kMain + "/UPBG/DiamondShow"));
  EXPECT_TRUE(Requested(UIPanelType::PrizeRedeem));
}

}  // namespace
}  // namespace dg::testing
