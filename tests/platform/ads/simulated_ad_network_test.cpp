// The simulated mediation network: latency and fill, events off the caller's thread, the
// rewarded video's close-early and watch-to-end outcomes, banner states, initialisation
// checks, region and consent, and the overlays its view draws into a World.
#include "platform/ads/simulated_ad_network.h"

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "platform/ads/ad_event_recorder.h"
#include "platform/ads/simulated_ad_view.h"
#include "platform/engine/event_system.h"
#include "platform/engine/world.h"
#include "platform/log/log.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/image.h"
#include "platform/engine/ui/text.h"

namespace dg {
namespace {

using testing::AdEventRecorder;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Fourteen and thirty-two lowercase hexadecimal digits, the shapes that Initialize accepts; the
// initialisation test below changes one of them at a time.
constexpr const char* kId = "0123456789abcd";
constexpr const char* kKey = "0123456789abcdef0123456789abcdef";

// Gives all four formats the same fill rate and latency. With the defaults every load succeeds
// after one second, the time that LoadAndWait lets pass.
SimulatedNetworkOptions MakeSettings(double fill = 1.0, double latency = 1.0, double video = 15.0,
                                     bool rewardFirst = true) {
  SimulatedNetworkOptions s;
  for (auto* f : {&s.rewarded, &s.interstitial, &s.banner, &s.native}) {
    f->fillRate = fill;
    f->latencySeconds = latency;
  }
  s.videoSeconds = video;
  s.rewardBeforeClose = rewardFirst;
  return s;
}

class SimulatedNetworkTest : public ::testing::Test {
 protected:
  // Each test calls this before anything else, because `net` is null until then. It also attaches
  // the recorder, so no event is missed.
  void Make(SimulatedNetworkOptions settings) {
    net = std::make_unique<SimulatedAdNetwork>(std::move(settings), 7);
    rec.Attach(*net);
  }
  // Waits one second, which suits the default latency. A test with a longer latency has to advance
  // the time itself.
  void LoadAndWait(AdFormat f, const std::string& p) {
    net->Load(f, p, {});
    net->AdvanceTime(1.0);
  }

  AdEventRecorder rec;  // outlives the network, whose thread calls it
  // Must stay declared after the recorder: members are destroyed in reverse order, which ends the
  // network first.
  std::unique_ptr<SimulatedAdNetwork> net;
};

TEST_F(SimulatedNetworkTest, LoadFinishesAfterItsLatencyOnTheNetworksThread) {
  Make(MakeSettings(1.0, 2.0));
  net->Load(AdFormat::RewardedVideo, "rv", {});
  EXPECT_TRUE(net->Busy());
  // Time moves only through AdvanceTime here, so the test is exact: nothing at 1.9 seconds, the
  // event at 2.0. The event has been recorded by the time the call returns, so the list can be
  // read without waiting.
  net->AdvanceTime(1.9);
  EXPECT_THAT(rec.Events(), IsEmpty());
  EXPECT_FALSE(net->IsReady(AdFormat::RewardedVideo, "rv"));
  net->AdvanceTime(0.1);
  EXPECT_THAT(rec.Events(), ElementsAre("rewarded loaded rv"));
  EXPECT_TRUE(net->IsReady(AdFormat::RewardedVideo, "rv"));
  EXPECT_TRUE(rec.AllOffCreatorThread());
  EXPECT_FALSE(net->Busy());
}

TEST_F(SimulatedNetworkTest, FillRateAndTheFillOverrideDecideLoads) {
  Make(MakeSettings(0.0));
  LoadAndWait(AdFormat::Interstitial, "it");
  EXPECT_THAT(rec.Events(), ElementsAre("interstitial load failed it 204 no fill"));
  EXPECT_FALSE(net->IsReady(AdFormat::Interstitial, "it"));

  // The override wins over the fill rate, which is still 0.
  net->SetFillOverride(true);
  LoadAndWait(AdFormat::Interstitial, "it");
  EXPECT_TRUE(net->IsReady(AdFormat::Interstitial, "it"));

  // Fill off takes the loaded ad away too: the next show finds none.
  net->SetFillOverride(false);
  // Checked without advancing time: the loaded ad is gone as soon as the override is set.
  EXPECT_FALSE(net->IsReady(AdFormat::Interstitial, "it"));
  rec.Clear();
  LoadAndWait(AdFormat::Interstitial, "it");
  EXPECT_THAT(rec.Events(), ElementsAre("interstitial load failed it 204 no fill"));
}

TEST_F(SimulatedNetworkTest, PartialFillRateFillsSomeLoadsAndFailsOthers) {
  Make(MakeSettings(0.5));
  int filled = 0;
  for (int i = 0; i < 40; ++i) {
    net->RemoveBanner("b");  // forget the last banner so every load draws again
    LoadAndWait(AdFormat::Banner, "b");
    if (net->IsReady(AdFormat::Banner, "b")) ++filled;
  }
  // About 20 of the 40 loads should fill. The bounds are wide because the test asks for a mixture,
  // not for an exact rate.
  EXPECT_GT(filled, 5);
  EXPECT_LT(filled, 35);
}

TEST_F(SimulatedNetworkTest, ASecondLoadWhileOneRunsJoinsIt) {
  Make(MakeSettings());
  net->Load(AdFormat::RewardedVideo, "rv", {});
  net->AdvanceTime(0.5);
  net->Load(AdFormat::RewardedVideo, "rv", {});
  // Reaches 2.5 seconds in all. A second load of its own would have finished at 1.5 and added
  // another line to the list.
  net->AdvanceTime(2.0);
  EXPECT_THAT(rec.Events(), ElementsAre("rewarded loaded rv"));
}

TEST_F(SimulatedNetworkTest, ShowingWithoutAReadyAdFails) {
  Make(MakeSettings());
  net->Show(AdFormat::RewardedVideo, "rv");
  net->Show(AdFormat::Interstitial, "it");
  // A step of zero moves no time but gets the waiting events delivered before it returns.
  net->AdvanceTime(0);
  EXPECT_THAT(rec.Events(),
              ElementsAre("rewarded play failed rv 1001 no ad ready", "interstitial show failed it 1001 no ad ready"));
}

// One way for a rewarded video to end. rewardFirst is the network's setting for the order of
// reward and close; closeEarly is what the player does.
struct VideoCase {
  const char* name;
  bool rewardFirst;
  bool closeEarly;
  std::vector<std::string> after;  // events after "play start"
};

class VideoOutcome : public SimulatedNetworkTest, public ::testing::WithParamInterface<VideoCase> {};

TEST_P(VideoOutcome, EndsAsThePlayerAndTheSettingsDecide) {
  const VideoCase& c = GetParam();
  Make(MakeSettings(1.0, 1.0, 10.0, c.rewardFirst));
  LoadAndWait(AdFormat::RewardedVideo, "rv");
  rec.Clear();
  net->Show(AdFormat::RewardedVideo, "rv");
  EXPECT_FALSE(net->IsReady(AdFormat::RewardedVideo, "rv"));  // a shown video is used up
  // Four of the ten seconds pass, so the screen must show six left. The early-close cases stop at
  // this point and the others play the remaining six.
  net->AdvanceTime(4.0);
  SimulatedAdScreen s = net->screen();
  EXPECT_EQ(s.fullScreen, SimulatedAdScreen::FullScreen::RewardedVideo);
  EXPECT_DOUBLE_EQ(s.secondsLeft, 6.0);
  EXPECT_DOUBLE_EQ(s.videoLength, 10.0);
  EXPECT_THAT(rec.Events(), ElementsAre("rewarded play start rv"));
  // Drops the play start just checked, so that the list can be compared whole with the events of
  // the case.
  rec.Clear();
  if (c.closeEarly) {
    EXPECT_TRUE(net->CloseFullScreen());
  } else {
    net->AdvanceTime(6.0);
  }
  // Compares the order as well as the contents, since the order of reward and close is what the
  // setting changes.
  EXPECT_EQ(rec.Events(), c.after);
  EXPECT_EQ(net->screen().fullScreen, SimulatedAdScreen::FullScreen::None);
  // Nothing further arrives later.
  net->AdvanceTime(30.0);
  // Catches a reward or a close that arrives late or a second time, for example from a video timer
  // still running after an early close.
  EXPECT_EQ(rec.Events(), c.after);
}

// Watched to the end, a video gives play end first, and the setting swaps the two events after it;
// the close says "rewarded" in both orders, even when it comes before the reward. Closed early,
// the setting makes no difference: there is one close, "unrewarded", with no play end and no
// reward.
INSTANTIATE_TEST_SUITE_P(
    Cases, VideoOutcome,
    ::testing::Values(VideoCase{"WatchedRewardFirst",
                                true,
                                false,
                                {"rewarded play end rv", "rewarded reward rv", "rewarded closed rv rewarded"}},
                      VideoCase{"WatchedCloseFirst",
                                false,
                                false,
                                {"rewarded play end rv", "rewarded closed rv rewarded", "rewarded reward rv"}},
                      VideoCase{"ClosedEarly", true, true, {"rewarded closed rv unrewarded"}},
                      VideoCase{"ClosedEarlyCloseFirstSetting", false, true, {"rewarded closed rv unrewarded"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SimulatedNetworkTest, WatchToEndFinishesAPlayingVideoAtOnce) {
  Make(MakeSettings());
  // With no video playing there is nothing to finish, and the call says so by returning false.
  EXPECT_FALSE(net->WatchToEnd());
  LoadAndWait(AdFormat::RewardedVideo, "rv");
  net->Show(AdFormat::RewardedVideo, "rv");
  // Show has delivered nothing yet, so clearing here loses no event: the play start still appears
  // in the list below, ahead of the end.
  rec.Clear();
  EXPECT_TRUE(net->WatchToEnd());
  EXPECT_THAT(rec.Events(), ElementsAre("rewarded play start rv", "rewarded play end rv", "rewarded reward rv",
                                        "rewarded closed rv rewarded"));
  EXPECT_FALSE(net->Busy());
}

TEST_F(SimulatedNetworkTest, InterstitialShowsUntilClosed) {
  Make(MakeSettings());
  LoadAndWait(AdFormat::Interstitial, "it");
  rec.Clear();
  net->Show(AdFormat::Interstitial, "it");
  // An interstitial has no end of its own: after 100 seconds it is still up, and its video end
  // comes with the close.
  net->AdvanceTime(100.0);
  EXPECT_EQ(net->screen().fullScreen, SimulatedAdScreen::FullScreen::Interstitial);
  // A second full-screen ad waits its turn.
  LoadAndWait(AdFormat::RewardedVideo, "rv");
  // Loading works while another ad is up, but showing is refused with error 1002. The refusal is
  // delivered before the events of the close that follows.
  net->Show(AdFormat::RewardedVideo, "rv");
  EXPECT_TRUE(net->CloseFullScreen());
  EXPECT_THAT(rec.Events(), ElementsAre("interstitial show it", "interstitial video start it", "rewarded loaded rv",
                                        "rewarded play failed rv 1002 another ad is on screen",
                                        "interstitial video end it", "interstitial closed it"));
  // A second close finds nothing on screen and returns false.
  EXPECT_FALSE(net->CloseFullScreen());
}

TEST_F(SimulatedNetworkTest, BannerIsOnScreenOnlyWhileWantedAndLoaded) {
  Make(MakeSettings());
  // The wish to show is kept until an ad is there: once the load finishes the banner appears, with
  // its impression, without another ShowBanner.
  net->ShowBanner("b", BannerPosition::Bottom);
  EXPECT_FALSE(net->screen().bannerShown);  // nothing loaded yet
  LoadAndWait(AdFormat::Banner, "b");
  EXPECT_THAT(rec.Events(), ElementsAre("banner loaded b", "banner impression b"));
  EXPECT_TRUE(net->screen().bannerShown);
  // Hiding keeps the ad and its position, so ReshowBanner brings it back at the bottom without a
  // load. RemoveBanner further down drops the ad as well, and the banner is no longer ready.
  net->HideBanner("b");
  EXPECT_FALSE(net->screen().bannerShown);
  net->ReshowBanner("b");
  EXPECT_TRUE(net->screen().bannerShown);
  EXPECT_EQ(net->screen().bannerPosition, BannerPosition::Bottom);
  net->ShowBanner("b", BannerPosition::Top);
  EXPECT_EQ(net->screen().bannerPosition, BannerPosition::Top);
  net->RemoveBanner("b");
  EXPECT_FALSE(net->screen().bannerShown);
  EXPECT_FALSE(net->IsReady(AdFormat::Banner, "b"));
}

TEST_F(SimulatedNetworkTest, InitialisationChecksTheIdsWithoutShowingTheKey) {
  struct Case {
    std::string id, key, expected;
  };
  // Has the right length, 32, so it fails on its characters and not on its count. The word in it
  // is easy to find, which lets the loop prove that no part of the key reaches the message.
  const std::string badKey = "SECRETSECRETSECRETSECRETSECRET12";
  const Case cases[] = {
      {kId, kKey, "init success"},
      {"", kKey, "init failed 101 mediation app id must be 14 lowercase hexadecimal digits, got 0 characters"},
      {"0123456789ABCD", kKey,
       "init failed 101 mediation app id must be 14 lowercase hexadecimal digits, got 14 characters with others than "
       "0-9 and a-f"},
      {kId, badKey,
       "init failed 102 mediation app key must be 32 lowercase hexadecimal digits, got 32 characters with others than "
       "0-9 and a-f"},
  };
  Make(MakeSettings());
  for (const Case& c : cases) {
    // The cases share one network and one recorder, so the answer of the case before has to go
    // first.
    rec.Clear();
    net->Initialize(c.id, c.key, rec.init);
    net->AdvanceTime(0);
    EXPECT_THAT(rec.Events(), ElementsAre(c.expected)) << c.id;
    EXPECT_EQ(rec.Events()[0].find("SECRET"), std::string::npos);
  }
  // Loads are served whatever the initialisation said.
  LoadAndWait(AdFormat::RewardedVideo, "rv");
  EXPECT_TRUE(net->IsReady(AdFormat::RewardedVideo, "rv"));
}

TEST_F(SimulatedNetworkTest, RegionAnswerAndConsentDialog) {
  SimulatedNetworkOptions s = MakeSettings();
  s.region = kAdRegionEu;
  Make(s);
  net->RequestRegion(rec.location);
  net->AdvanceTime(0);
  EXPECT_THAT(rec.Events(), ElementsAre("region EU"));
  // Knowing that the region is the EU does not settle the consent; the level stays Unknown until
  // the dialog is answered.
  EXPECT_EQ(net->ConsentLevel(), GdprLevel::Unknown);
  net->ShowConsentDialog();
  EXPECT_TRUE(net->screen().consentDialog);
  net->AnswerConsent(false);
  EXPECT_FALSE(net->screen().consentDialog);
  EXPECT_EQ(net->ConsentLevel(), GdprLevel::NonPersonalized);
}

TEST_F(SimulatedNetworkTest, NativeAdRendersItsLayoutAndClosesWithItsButton) {
  Make(MakeSettings());
  NativeLayout layout;
  layout.container = {100, 100, 900, 600, "#ffffff", "#000000", 17};
  // Rendering without a ready ad is silent: no failure event for it appears in the list checked at
  // the end.
  net->RenderNative("n", net->CreateNativeAdView(layout));  // nothing ready: nothing shows
  EXPECT_EQ(net->screen().fullScreen, SimulatedAdScreen::FullScreen::None);
  LoadAndWait(AdFormat::Native, "n");
  net->RenderNative("n", net->CreateNativeAdView(layout));
  net->AdvanceTime(0);
  SimulatedAdScreen s = net->screen();
  ASSERT_EQ(s.fullScreen, SimulatedAdScreen::FullScreen::Native);
  ASSERT_TRUE(s.nativeLayout);
  // The layout given to CreateNativeAdView has to come through unchanged to the screen state, from
  // which the view draws its card.
  EXPECT_EQ(s.nativeLayout->container, layout.container);
  EXPECT_TRUE(net->CloseFullScreen());
  EXPECT_THAT(rec.Events(), ElementsAre("native loaded n", "native impression n", "native close n"));
}

TEST_F(SimulatedNetworkTest, AListenerMayLoadAgainFromItsOwnEvent) {
  // A close handler that reloads at once runs on the network's thread and must not wait
  // for itself.
  struct Reloader final : InterstitialEvents {
    // Plain pointers, since the test owns both objects; they have to be set before the listener is
    // registered.
    SimulatedAdNetwork* net;
    AdEventRecorder* rec;
    void OnLoaded(const std::string& p) override { rec->Add("loaded " + p); }
    void OnLoadFailed(const std::string&, const AdError&) override {}
    void OnShow(const std::string&) override {}
    void OnShowFailed(const std::string&, const AdError&) override {}
    void OnClicked(const std::string&) override {}
    void OnClosed(const std::string& p) override {
      rec->Add("closed " + p);
      net->Load(AdFormat::Interstitial, p, {});
    }
    void OnVideoStart(const std::string&) override {}
    void OnVideoEnd(const std::string&) override {}
    void OnVideoPlayFailed(const std::string&, const AdError&) override {}
  };
  Make(MakeSettings());
  auto reloader = std::make_shared<Reloader>();
  reloader->net = net.get();
  reloader->rec = &rec;
  // Takes the place of the recorder's own interstitial listener that Make attached, so the list
  // holds just the lines written by the Reloader. Its empty handlers leave the show and video
  // events out.
  net->SetInterstitialListener(reloader);
  LoadAndWait(AdFormat::Interstitial, "it");
  net->Show(AdFormat::Interstitial, "it");
  net->CloseFullScreen();
  // The reload asked for inside OnClosed takes the usual second, which gives the second "loaded
  // it".
  net->AdvanceTime(1.0);
  EXPECT_THAT(rec.Events(), ElementsAre("loaded it", "closed it", "loaded it"));
}

// ---------------------------------------------------------------- the view

class SimulatedViewTest : public SimulatedNetworkTest {
 protected:
  // Setting the view host puts an object named AdSdkView into the world. From then on these tests
  // let the world's frames pass and do not call AdvanceTime on the network.
  SimulatedViewTest() {
    Make(MakeSettings(1.0, 1.0, 15.0));
    net->SetViewHost(&world);
  }
  GameObject* ViewObject() { return world.FindObject("AdSdkView"); }
  // Follows the pointer without a check, so it may be used only while the view is in this world.
  SimulatedAdView* View() { return ViewObject()->GetComponent<SimulatedAdView>(); }

  // A member of the derived class, so it is destroyed before the network in the base class. The
  // network must therefore survive the end of its view, which the last test checks by itself.
  World world;
};

TEST_F(SimulatedViewTest, FramesPaceTheNetworkAndTheVideoOverlayCountsDown) {
  ASSERT_NE(ViewObject(), nullptr);
  // Being made later, this root would be drawn over the view; the check of the last root below
  // shows that the view moves itself behind it in the list and so on top.
  world.CreateObject("Canvas");  // a scene root made after the view
  net->Load(AdFormat::RewardedVideo, "rv", {});
  world.Advance(1.0);
  EXPECT_TRUE(net->IsReady(AdFormat::RewardedVideo, "rv"));

  net->Show(AdFormat::RewardedVideo, "rv");
  // The overlays follow the network's state frame by frame: a change made by the test is seen in
  // the world after the next step.
  world.Step();
  GameObject* overlay = View()->fullScreenObject();
  ASSERT_NE(overlay, nullptr);
  EXPECT_EQ(overlay->name(), "RewardedVideo");
  EXPECT_EQ(overlay->Find("Countdown")->GetComponent<Text>()->text(), "15");
  // The view keeps itself above the scene while it shows something.
  EXPECT_EQ(world.roots().back().get(), ViewObject());

  world.Advance(5.0);
  EXPECT_EQ(overlay->Find("Countdown")->GetComponent<Text>()->text(), "10");
  // Five of fifteen seconds fill a third of the bar. The tolerance leaves room for time that
  // advances in whole frames.
  EXPECT_NEAR(overlay->Find("Progress/Fill")->GetComponent<Image>()->fillAmount(), 5.0 / 15.0, 0.01);

  // The close button closes the video early: no reward.
  rec.Clear();
  overlay->Find("Close")->GetComponent<Button>()->Click();
  world.Step();
  EXPECT_THAT(rec.Events(), ElementsAre("rewarded closed rv unrewarded"));
  EXPECT_EQ(View()->fullScreenObject(), nullptr);
}

TEST_F(SimulatedViewTest, AVideoWatchedToTheEndPaysAndGoesAway) {
  net->Load(AdFormat::RewardedVideo, "rv", {});
  world.Advance(1.0);
  net->Show(AdFormat::RewardedVideo, "rv");
  rec.Clear();
  // A little more than the video's 15 seconds, so that rounding to frames cannot leave it
  // unfinished. The play start is in the list because it is delivered with the frames, after the
  // Clear.
  world.Advance(15.1);
  EXPECT_THAT(rec.Events(), ElementsAre("rewarded play start rv", "rewarded play end rv", "rewarded reward rv",
                                        "rewarded closed rv rewarded"));
  EXPECT_EQ(View()->fullScreenObject(), nullptr);
}

TEST_F(SimulatedViewTest, BannerStripAndConsentDialogFollowTheNetwork) {
  net->Load(AdFormat::Banner, "b", {});
  net->ShowBanner("b", BannerPosition::Bottom);
  // Covers the one second of latency and leaves some frames for the view to build the strip.
  world.Advance(1.1);
  GameObject* banner = View()->bannerObject();
  ASSERT_NE(banner, nullptr);
  EXPECT_EQ(banner->transform().anchorMin.y, 0.0f);
  Vec3 corners[4];
  banner->transform().GetWorldCorners(corners);
  EXPECT_NEAR(corners[0].y, -480.0f, 0.5f);  // along the bottom edge of the canvas
  // Corners 0 and 2 lie on opposite sides, so their distance in x is the strip's full width, here
  // the whole width of the canvas.
  EXPECT_NEAR(corners[2].x - corners[0].x, 540.0f, 0.5f);
  net->HideBanner("b");
  world.Step();
  EXPECT_EQ(View()->bannerObject(), nullptr);

  net->ShowConsentDialog();
  world.Step();
  ASSERT_NE(View()->consentObject(), nullptr);
  // Goes through the dialog's own button instead of AnswerConsent, so the link from the button to
  // the network is tested too.
  View()->consentObject()->Find("Card/Agree")->GetComponent<Button>()->Click();
  world.Step();
  EXPECT_EQ(net->ConsentLevel(), GdprLevel::Personalized);
  EXPECT_EQ(View()->consentObject(), nullptr);
}

TEST_F(SimulatedViewTest, NativeCardIsLaidOutFromItsLayoutAtCanvasScale) {
  NativeLayout layout;
  layout.container = {100, 100, 900, 600, "#ffffff", "#000000", 17};
  layout.callToAction = {0, 450, 900, 150, "#ff21bcab", "#ffffff", 17};
  net->Load(AdFormat::Native, "n", {});
  world.Advance(1.0);
  net->RenderNative("n", net->CreateNativeAdView(layout));
  world.Step();
  GameObject* overlay = View()->fullScreenObject();
  ASSERT_NE(overlay, nullptr);
  GameObject* card = overlay->Find("Card");
  ASSERT_NE(card, nullptr);
  // The scale is 0.5, so the container's 900 by 600 becomes 450 by 300.
  EXPECT_EQ(card->transform().sizeDelta, (Vec2{450, 300}));  // half size on a 540-wide canvas
  GameObject* cta = overlay->Find("Card/CallToAction");
  ASSERT_NE(cta, nullptr);
  // Layouts count y downwards from the top and the canvas counts it upwards, so 450 becomes -225
  // after the same halving.
  EXPECT_EQ(cta->transform().anchoredPosition, (Vec2{0, -225}));
  Color c = cta->GetComponent<Image>()->color;  // "#ff21bcab" is alpha first
  // Red has to be 0x21, about 0.13. Read with alpha last, the text would give a red of 1.0.
  EXPECT_NEAR(c.r, 0x21 / 255.0f, 1e-4);
  EXPECT_NEAR(c.a, 1.0f, 1e-4);
}

TEST_F(SimulatedViewTest, TheViewGoesWithItsWorldAndTheNetworkCarriesOn) {
  {
    World other;
    // Moves the view out of the fixture's world into one that ends before the network does.
    net->SetViewHost(&other);
    EXPECT_NE(other.FindObject("AdSdkView"), nullptr);
  }  // the view's world ends first
  // The network has lost its view by now, so time is advanced by hand; a pointer kept to the ended
  // world would show up here.
  net->Load(AdFormat::Banner, "b", {});
  net->AdvanceTime(1.0);
  EXPECT_TRUE(net->IsReady(AdFormat::Banner, "b"));
  // A null host is allowed and leaves the network without a view.
  net->SetViewHost(nullptr);
}

}  // namespace
}  // namespace dg
