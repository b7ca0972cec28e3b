// The ad service over the scripted SDK: initialisation, the rewarded-video contract with
// the ad-wait overlay's retry, reloads after failures, banner, interstitial and native.
#include "ads/mediation_ads.h"

#include <atomic>
#include <functional>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ads/ads_fixture.h"
#include "platform/log/log.h"

namespace dg::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;

// Counts the runs of an action and notes the frame and thread of the last one.
struct Probe {
  int runs = 0;
  // Stays 0 until the action has run, so it means something only when runs is above zero.
  uint64_t frame = 0;
  std::thread::id thread;
  // The returned action keeps references to this probe and to the world, so both must still exist
  // whenever the service runs it.
  MediationAds::Action Action(World& w) {
    return [this, &w] {
      ++runs;
      frame = w.frameCount();
      thread = std::this_thread::get_id();
    };
  }
};

// Tests work the service from both ends: they call it through ads and deliver SDK events through
// sdk. After an event they run at least one frame before checking its effect, because the service
// acts on events in a later frame.
class MediationAdsTest : public AdsTest {
 protected:
  int LoadsWithoutFill(AdFormat format, int seconds, const std::function<void()>& press);
};

// ---------------------------------------------------------------- initialisation

TEST_F(MediationAdsTest, InitialisesTheSdkAndStartsTheFirstLoads) {
  // A fresh service, so its creation is on record.
  sdk.ClearCalls();
  LogCapture log;
  // Runs on the service the fixture already made, so the record holds one whole pass of Initialize
  // without the listener registration that came with the creation.
  ads->Initialize();
  std::vector<std::string> order;
  // Plain queries are left out, so the expected list fixes the order of the steps that change
  // something in the SDK. A call with a format gets its name added, as in "Load banner".
  for (const ScriptedAdCall& c : sdk.Calls())
    if (c.what != "IsReady" && c.what != "StatusText")
      order.push_back(c.what + (c.format ? std::string(" ") + AdFormatName(*c.format) : std::string()));
  // Listeners are registered once per service; the first creation did that already.
  EXPECT_THAT(order,
              ElementsAre("SetViewHost", "PrepareTools", "SetCustomData", "SetChannel", "SetSubChannel", "SetDebugLog",
                          "RequestRegion", "Initialize", "Load banner", "Load rewarded video", "Load interstitial"));
  EXPECT_EQ(sdk.appId(), kAppId);
  EXPECT_EQ(sdk.appKey(), kAppKey);
  EXPECT_TRUE(sdk.debugLog());
  EXPECT_EQ(sdk.viewHost(), &world());
  EXPECT_EQ(sdk.customData().size(), 1u);

  auto rv = sdk.Last("Load", AdFormat::RewardedVideo);
  EXPECT_EQ(rv->placement, kRewardedPlacement);
  // A missing key makes at() throw and a value of another type makes std::get throw, so these
  // lines check the type of each extra as well as its value.
  EXPECT_EQ(std::get<std::string>(rv->extras.at("UserId")), "test_user_id");
  EXPECT_EQ(std::get<std::string>(rv->extras.at("UserExtraData")), "test_user_extra_data");
  auto it = sdk.Last("Load", AdFormat::Interstitial);
  EXPECT_EQ(it->placement, kInterstitialPlacement);
  EXPECT_EQ(std::get<std::string>(it->extras.at("UseRewardedVideoAsInterstitial")), "0");
  auto banner = sdk.Last("Load", AdFormat::Banner);
  EXPECT_EQ(banner->placement, kBannerPlacement);
  EXPECT_EQ(std::get<AdSize>(banner->extras.at(ad_extra::kBannerSize)), (AdSize{540, 200, true}));
  // The width is stored as a 64-bit integer and has to match the 540 of the banner size above.
  EXPECT_EQ(std::get<int64_t>(banner->extras.at(ad_extra::kInlineAdaptiveWidth)), 540);
  EXPECT_EQ(std::get<int64_t>(banner->extras.at(ad_extra::kInlineAdaptiveOrientation)), ad_extra::kOrientationCurrent);
}

TEST_F(MediationAdsTest, ListenersAreRegisteredOnceWithTheNetworkSettings) {
  EXPECT_EQ(sdk.Count("SetListener", AdFormat::RewardedVideo), 1);
  EXPECT_EQ(sdk.Count("SetListener", AdFormat::Interstitial), 1);
  EXPECT_EQ(sdk.Count("SetListener", AdFormat::Banner), 1);
  EXPECT_EQ(sdk.Count("SetListener", AdFormat::Native), 0);  // native loads only on demand
  // Initialize starts the loads again, but a repeated load must not bring a repeated registration
  // with it.
  ads->Initialize();
  ads->loadVideo();
  EXPECT_EQ(sdk.Count("SetListener", AdFormat::RewardedVideo), 1);
  EXPECT_EQ(sdk.Count("SetNetworkSettings"), 1);
  EXPECT_EQ(sdk.networkSettings(kRewardedPlacement), MediationAds::addsetting());
}

TEST_F(MediationAdsTest, ANewServiceRegistersItsOwnListenersOnce) {
  Probe stale;
  sdk.SetReady(AdFormat::RewardedVideo, true);
  // Leaves the old service with a video on screen and an unpaid action at the moment it is
  // destroyed.
  ads->showVideo(stale.Action(world()), nullptr);
  world().Destroy(&ads->gameObject());
  Step();
  // Existing only reports a service, while Instance makes one when there is none; calling Instance
  // here would hide whether the old one is gone.
  EXPECT_EQ(MediationAds::Existing(), nullptr);
  // An event for the old service finds none and does nothing.
  sdk.DeliverReward();
  Step();
  sdk.ClearCalls();
  LogCapture log;
  MediationAds* fresh = MediationAds::Instance();
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(MediationAds::Existing(), fresh);
  EXPECT_TRUE(log.Contains(std::string("Developer init video....placementId:") + kRewardedPlacement));
  EXPECT_EQ(sdk.Count("SetListener", AdFormat::RewardedVideo), 1);
  EXPECT_EQ(sdk.Count("SetListener", AdFormat::Interstitial), 1);
  EXPECT_EQ(sdk.Count("SetListener", AdFormat::Banner), 1);
  EXPECT_EQ(world().FindObject("MediationAds"), &fresh->gameObject());
  // Nor does the old service's pending action run for the new one's reward.
  sdk.DeliverReward();
  Step();
  EXPECT_EQ(stale.runs, 0);
}

TEST_F(MediationAdsTest, InitialisationSuccessLoadsTheBannerOnceMore) {
  // Includes the banner load that Initialize started by itself; the success event adds one on top
  // of it.
  const int before = sdk.Count("Load", AdFormat::Banner);
  sdk.DeliverInitSuccess();
  Step();
  EXPECT_EQ(sdk.Count("Load", AdFormat::Banner), before + 1);
  LogCapture log;
  sdk.DeliverInitFailed({5, "bad app key"});
  Step();
  EXPECT_EQ(sdk.Count("Load", AdFormat::Banner), before + 1);
  EXPECT_TRUE(log.Contains("bad app key"));
  EXPECT_TRUE(log.Contains("bad app key (the ids are [ads] mediation_app_id and mediation_app_key)"))
      << "the game, not the SDK, knows which settings hold the ids";
}

TEST_F(MediationAdsTest, ConsentDialogOnlyForAnUndecidedPlayerInTheEu) {
  struct Case {
    const char* region;
    GdprLevel level;
    int dialogs;
  };
  // The dialog needs both the EU and an undecided level. The first row has both, and each other
  // row changes one of them.
  const Case cases[] = {
      {"EU", GdprLevel::Unknown, 1},
      {"EU", GdprLevel::Personalized, 0},
      {"EU", GdprLevel::NonPersonalized, 0},
      {"US", GdprLevel::Unknown, 0},
  };
  sdk.DeliverRegion("US");  // answers the request the service made when it was created
  for (const Case& c : cases) {
    sdk.ClearCalls();
    sdk.SetConsentLevel(c.level);
    // The consent level is set before this request, so it is already in place when the region's
    // answer arrives and the decision is made.
    ads->Initialize();  // asks for the region again
    sdk.DeliverRegion(c.region);
    Step();
    EXPECT_EQ(sdk.Count("ShowConsentDialog"), c.dialogs) << c.region << " " << static_cast<int>(c.level);
  }
}

TEST(MediationAdsSettings, PerNetworkSettingsKeepTheirOrderAndJson) {
  // ElementsAre compares position by position, so "6" has to come before "5"; a container sorted
  // by its keys would fail here. The function is static, which is why this test needs neither a
  // world nor a service.
  EXPECT_THAT(MediationAds::addsetting(),
              ElementsAre(Pair("2", "{}"), Pair("6", "{}"), Pair("5", "{}"), Pair("4", "{}"), Pair("3", "{}"),
                          Pair("7", "{}"), Pair("9", "{}"), Pair("10", "{}"), Pair("11", "{}"), Pair("12", "{}"),
                          Pair("13", R"({"orientation":1,"isSoundEnable":true,"isBackButtonImmediatelyEnable":false})"),
                          Pair("14", R"({"enableConfirmationDialog":false,"enableResultsDialog":false})"),
                          Pair("15",
                               "{\"requirePermission\":true,\"orientation\":1,\"supportDeepLink\":true,"
                               "\"rewardName\":\"\xE9\x87\x91\xE5\xB8\x81\",\"rewardCount\":1}")));
}

// ---------------------------------------------------------------- rewarded video: ready

TEST_F(MediationAdsTest, ReadyVideoPaysOnceOnTheMainThreadInALaterFrame) {
  Probe reward, notReady;
  sdk.SetReady(AdFormat::RewardedVideo, true);
  LogCapture log;
  ads->showVideo(reward.Action(world()), notReady.Action(world()));
  EXPECT_TRUE(log.Contains("Developer show video...."));
  EXPECT_EQ(notReady.runs, 0);
  // A ready video raises the video flag and the ad-wait overlay together, so both have to come
  // down again later.
  EXPECT_TRUE(VideoShowing());
  EXPECT_TRUE(OverlayShowing());
  EXPECT_EQ(sdk.Count("Show", AdFormat::RewardedVideo), 1);

  sdk.DeliverPlayStart();
  sdk.DeliverReward();
  // Taken before the next Step, so that a larger frame number in the probe proves the action
  // waited for a later frame.
  const uint64_t eventFrame = frame();
  EXPECT_EQ(reward.runs, 0);  // not on the SDK's thread, not at once
  Step();
  EXPECT_EQ(reward.runs, 1);
  EXPECT_GT(reward.frame, eventFrame);
  // This thread is the one that runs the frames, so it stands for the main thread.
  EXPECT_EQ(reward.thread, std::this_thread::get_id());

  // The first reward used the action up, so this one finds nothing to run and the player is paid
  // once.
  sdk.DeliverReward();  // a second reward event for the same video
  Step();
  EXPECT_EQ(reward.runs, 1);

  sdk.DeliverClosed(true);
  Step();
  EXPECT_FALSE(VideoShowing());
  EXPECT_FALSE(OverlayShowing());
  // The overlay's retry never runs after the close.
  const int shows = sdk.Count("Show", AdFormat::RewardedVideo);
  // One second more than the overlay's wait, enough for a leftover retry to fire.
  Advance(6);
  EXPECT_EQ(sdk.Count("Show", AdFormat::RewardedVideo), shows);
  EXPECT_EQ(reward.runs, 1);
  EXPECT_EQ(notReady.runs, 0);
}

TEST_F(MediationAdsTest, AVideoLongerThanTheOverlaysWaitIsNotAskedForAgain) {
  Probe reward;
  sdk.SetReady(AdFormat::RewardedVideo, true);
  EXPECT_FALSE(VideoShowing());
  ads->showVideo(reward.Action(world()), nullptr);
  ASSERT_TRUE(VideoShowing());
  ASSERT_TRUE(OverlayShowing());
  // The overlay's five seconds end while the video still plays: it closes and asks for
  // nothing, though the next video is ready.
  Advance(LoadingPanel::kRetrySeconds + 1);
  EXPECT_FALSE(OverlayShowing());
  EXPECT_TRUE(VideoShowing());
  EXPECT_EQ(sdk.Count("Show", AdFormat::RewardedVideo), 1);
  // Delivers both the reward and the close: the action runs and the video flag drops.
  sdk.CompleteVideo();
  Step();
  EXPECT_EQ(reward.runs, 1);
  EXPECT_FALSE(VideoShowing());
}

TEST_F(MediationAdsTest, AShownVideoLoadsTheNextOneAtOnce) {
  sdk.SetReady(AdFormat::RewardedVideo, true);
  // Clears the start-up loads, so the list below holds just what showVideo does.
  sdk.ClearCalls();
  ads->showVideo(nullptr, nullptr);
  std::vector<std::string> order;
  for (const ScriptedAdCall& c : sdk.Calls())
    if (c.format == AdFormat::RewardedVideo && (c.what == "Show" || c.what == "Load")) order.push_back(c.what);
  // The next load goes out inside showVideo itself, before the SDK has sent any event about the
  // video.
  EXPECT_THAT(order, ElementsAre("Show", "Load"));
  EXPECT_EQ(sdk.Last("Load", AdFormat::RewardedVideo)->placement, kRewardedPlacement);
  // The not-ready path still loads exactly once.
  sdk.DeliverClosed(false);
  Step();
  sdk.ClearCalls();
  // Showing the first video used up the ready state, so this call finds none and takes the loading
  // path.
  ads->showVideo(nullptr, nullptr);
  EXPECT_EQ(sdk.Count("Load", AdFormat::RewardedVideo), 1);
  EXPECT_EQ(sdk.Count("Show", AdFormat::RewardedVideo), 0);
}

TEST_F(MediationAdsTest, ClosedWithoutTheRewardPaysNothingWhateverItsFlag) {
  for (bool flag : {false, true}) {
    Probe reward;
    sdk.SetReady(AdFormat::RewardedVideo, true);
    ads->showVideo(reward.Action(world()), nullptr);
    // Counted after showVideo, which has already loaded the next video; any rise from here on
    // would come from the close.
    const int loads = sdk.Count("Load", AdFormat::RewardedVideo);
    sdk.DeliverClosed(flag);
    // Covers the overlay's five-second retry as well as the eight-second delay of a reload.
    Advance(10);
    EXPECT_EQ(reward.runs, 0) << flag;
    EXPECT_FALSE(VideoShowing());
    EXPECT_FALSE(OverlayShowing());
    EXPECT_EQ(sdk.Count("Load", AdFormat::RewardedVideo), loads) << "a close loads nothing";
  }
}

TEST_F(MediationAdsTest, ARewardThatComesAfterTheCloseStillPays) {
  Probe reward;
  sdk.SetReady(AdFormat::RewardedVideo, true);
  ads->showVideo(reward.Action(world()), nullptr);
  // The close lowers the video flag but keeps the stored action, because the SDK may report the
  // reward after it.
  sdk.DeliverClosed(false);
  Step();
  EXPECT_EQ(reward.runs, 0);
  sdk.DeliverReward();
  Step();
  EXPECT_EQ(reward.runs, 1);
}

TEST_F(MediationAdsTest, NullRewardActionShowsTheVideoAndPaysNothing) {
  sdk.SetReady(AdFormat::RewardedVideo, true);
  ads->showVideo(nullptr, nullptr);
  EXPECT_EQ(sdk.Count("Show", AdFormat::RewardedVideo), 1);
  // The reward event arrives while no action is stored and has to pass without calling one.
  sdk.CompleteVideo();
  Step();
  EXPECT_FALSE(MediationAds::RewardedVideoCallback_);
  EXPECT_FALSE(VideoShowing());
}

TEST_F(MediationAdsTest, PlayFailureLeavesTheVideoFlagAsItWas) {
  sdk.SetReady(AdFormat::RewardedVideo, true);
  ads->showVideo(nullptr, nullptr);
  // Unlike a close, a play failure does not lower the flag, so code that reads it cannot take it
  // as proof that a video is playing.
  sdk.DeliverPlayFailed({9, "decoder"});
  Step();
  EXPECT_TRUE(VideoShowing());
}

TEST_F(MediationAdsTest, ARewardActionMayAskForTheNextVideo) {
  // The paid action asks for another video at once; that request's action must survive
  // the clearing of the one that just ran.
  Probe second;
  int firstRuns = 0;
  sdk.SetReady(AdFormat::RewardedVideo, true);
  ads->showVideo(
      [&] {
        ++firstRuns;
        sdk.SetReady(AdFormat::RewardedVideo, true);
        // Stores a new action while the first is still running. The service has to empty its slot
        // before it calls the action; emptying it afterwards would wipe out this one.
        ads->showVideo(second.Action(world()), nullptr);
      },
      nullptr);
  sdk.CompleteVideo();
  Step();
  EXPECT_EQ(firstRuns, 1);
  // The first video's completion pays just the first action, even though the second is already
  // stored when its events are handled.
  EXPECT_EQ(second.runs, 0);
  sdk.CompleteVideo();
  Step();
  EXPECT_EQ(firstRuns, 1);
  EXPECT_EQ(second.runs, 1);
}

// ---------------------------------------------------------------- rewarded video: not ready

TEST_F(MediationAdsTest, NotReadyRunsTheNotReadyActionAtOnceAndTheRetryStillPays) {
  Probe reward;
  bool notReadyRanInside = false;
  bool returned = false;
  const int loads = sdk.Count("Load", AdFormat::RewardedVideo);
  sdk.SetStatusText(AdFormat::RewardedVideo, "no fill yet");
  LogCapture log;
  // The lambda reads returned by reference: run inside showVideo it sees false, and run in a later
  // frame it would see true and fail the check.
  ads->showVideo(reward.Action(world()), [&] { notReadyRanInside = !returned; });
  returned = true;
  EXPECT_TRUE(notReadyRanInside);
  EXPECT_TRUE(log.Contains("MediationAds: no rewarded video to show: no fill yet"));
  EXPECT_EQ(sdk.Count("Load", AdFormat::RewardedVideo), loads + 1);
  EXPECT_FALSE(VideoShowing());
  EXPECT_TRUE(OverlayShowing());

  Advance(3);
  sdk.SetReady(AdFormat::RewardedVideo, true);  // a video arrived meanwhile
  // 3 + 2.05 s is just past the five-second wait, so the overlay's retry has run and found the
  // video that arrived.
  Advance(2.05);
  EXPECT_EQ(sdk.Count("Show", AdFormat::RewardedVideo), 1);
  EXPECT_TRUE(VideoShowing());
  // The retry shows the video without the overlay, whereas a first request shows both.
  EXPECT_FALSE(OverlayShowing());
  sdk.CompleteVideo();
  Step();
  EXPECT_EQ(reward.runs, 1);
}

TEST_F(MediationAdsTest, RetryWithStillNoVideoClosesTheOverlayAndPaysNothing) {
  Probe reward, notReady;
  ads->showVideo(reward.Action(world()), notReady.Action(world()));
  const int loads = sdk.Count("Load", AdFormat::RewardedVideo);
  // 4.9 s is just before the retry and 5.1 s just after it.
  Advance(4.9);
  EXPECT_TRUE(OverlayShowing());
  Advance(0.2);
  EXPECT_FALSE(OverlayShowing());
  EXPECT_EQ(sdk.Count("Load", AdFormat::RewardedVideo), loads + 1);  // the retry asked once
  EXPECT_EQ(notReady.runs, 1);                                       // and had no not-ready action
  EXPECT_FALSE(overlay->action);
  // No load failure is delivered in this test, so no eight-second reload is running and the count
  // has to stay still.
  Advance(20);
  EXPECT_EQ(sdk.Count("Load", AdFormat::RewardedVideo), loads + 1);
  EXPECT_EQ(reward.runs, 0);
}

TEST_F(MediationAdsTest, AnOverlayHiddenByAnyoneAsksForNothingLater) {
  Probe reward;
  ads->showVideo(reward.Action(world()), nullptr);
  const int loads = sdk.Count("Load", AdFormat::RewardedVideo);
  Advance(1);
  // Hides the object directly, without going through the service. Deactivation itself has to drop
  // the stored action and the timer, whoever causes it.
  overlay->gameObject().SetActive(false);
  EXPECT_FALSE(overlay->action);
  // With a video ready, a retry that was still alive would show up below as a Show call.
  sdk.SetReady(AdFormat::RewardedVideo, true);
  Advance(10);
  EXPECT_EQ(sdk.Count("Load", AdFormat::RewardedVideo), loads);
  EXPECT_EQ(sdk.Count("Show", AdFormat::RewardedVideo), 0);
}

TEST_F(MediationAdsTest, TwoRequestsWithinFiveSecondsKeepOnlyTheLaterAction) {
  Probe first, second;
  ads->showVideo(first.Action(world()), nullptr);
  Advance(2);
  ads->showVideo(second.Action(world()), nullptr);
  Advance(2);
  sdk.SetReady(AdFormat::RewardedVideo, true);
  // The requests come at 0 s and 2 s and the video is ready at 4 s, so the check falls at 5.05 s.
  // A timer restarted by the second request would not fire until 7 s, and no video would have been
  // shown yet.
  Advance(1.05);  // five seconds after the overlay opened: its timer was not re-armed
  EXPECT_EQ(sdk.Count("Show", AdFormat::RewardedVideo), 1);
  sdk.CompleteVideo();
  Step();
  EXPECT_EQ(first.runs, 0);
  EXPECT_EQ(second.runs, 1);
}

TEST_F(MediationAdsTest, RewardEventFromAnotherThreadWhileFramesRun) {
  // The SDK's thread hands the reward over while the main thread is busy running frames.
  std::atomic<int> paid{0};
  sdk.SetReady(AdFormat::RewardedVideo, true);
  ads->showVideo([&] { paid.fetch_add(1); }, nullptr);
  std::thread sdkSide([&] { sdk.CompleteVideo(); });
  // The limit on the frames turns a lost reward into a failed check instead of an endless loop.
  for (int i = 0; i < 100000 && paid.load() == 0; ++i) Step();
  sdkSide.join();
  // The loop ends as soon as the reward is paid, when the close may not have been handled yet.
  // After the join both events have been handed over, and this frame processes what is left.
  Step();
  EXPECT_EQ(paid.load(), 1);
  EXPECT_FALSE(VideoShowing());
}

// ---------------------------------------------------------------- reloads

TEST_F(MediationAdsTest, FailedLoadsRetryEveryEightSecondsWithoutLimit) {
  for (AdFormat format : {AdFormat::RewardedVideo, AdFormat::Interstitial}) {
    // Three rounds with the same wait show that the delay does not grow and that the reloads do
    // not stop after the first.
    for (int attempt = 0; attempt < 3; ++attempt) {
      const int loads = sdk.Count("Load", format);
      sdk.DeliverLoadFailed(format, {204, "no fill"});
      // 7.9 s is just short of the eight-second delay; the 0.2 s below takes it just past.
      Advance(7.9);
      EXPECT_EQ(sdk.Count("Load", format), loads) << AdFormatName(format) << " attempt " << attempt;
      Advance(0.2);
      EXPECT_EQ(sdk.Count("Load", format), loads + 1) << AdFormatName(format) << " attempt " << attempt;
    }
  }
  // Banner failures are only logged.
  const int bannerLoads = sdk.Count("Load", AdFormat::Banner);
  // Ten seconds would be enough for a reload on the eight-second delay used for the other two
  // formats.
  sdk.DeliverLoadFailed(AdFormat::Banner, {204, "no fill"});
  Advance(10);
  EXPECT_EQ(sdk.Count("Load", AdFormat::Banner), bannerLoads);
}

// Runs `seconds` of frames in which every load of `format` fails at once (nothing fills),
// calling `press` every 20 seconds; answers how many loads went out.
int MediationAdsTest::LoadsWithoutFill(AdFormat format, int seconds, const std::function<void()>& press) {
  const int before = sdk.Count("Load", format);
  // How many loads have been given their failure so far. It starts at the current count, so a load
  // still open on entry is not answered here; callers fail that one first, which also starts the
  // chain.
  int answered = before;
  // Counts 60 frames to the second: 110 seconds are 6600 frames, with a press at every 1200th, so
  // five presses.
  for (int frame = 1; frame <= seconds * 60; ++frame) {
    if (press && frame % (20 * 60) == 0) press();
    // Runs after the press, so a load that the press sent fails in the same frame. It loops
    // because more than one load may have gone out since the last pass.
    for (; answered < sdk.Count("Load", format); ++answered) sdk.DeliverLoadFailed(format, {204, "no fill"});
    Step();
  }
  // Ads fill again: the reload still waiting is the chain's last.
  Advance(8.1);
  if (answered < sdk.Count("Load", format)) sdk.DeliverLoaded(format);
  const int loads = sdk.Count("Load", format) - before;
  // Time for two more reloads, so a chain that outlived the filled load is caught.
  Advance(20);
  EXPECT_EQ(sdk.Count("Load", format) - before, loads) << "a reload chain went on after a load filled";
  return loads;
}

TEST_F(MediationAdsTest, WhileNothingFillsPressesAddNoReloadChains) {
  // Each press that finds no ad loads once more, and that load fails too; one chain
  // reloads every 8 seconds whatever the presses.
  struct Case {
    AdFormat format;
    std::function<void()> press;
    int loadsPerPress;  // a video press loads, and so does the overlay's retry 5 s later
  };
  const Case cases[] = {
      {AdFormat::RewardedVideo, [this] { ads->showVideo(nullptr, nullptr); }, 2},
      {AdFormat::Interstitial, [this] { ads->showInterstitialAd(); }, 1},
  };
  constexpr int kSeconds = 110;  // five presses
  for (const Case& c : cases) {
    SCOPED_TRACE(AdFormatName(c.format));
    // Starts the chain before the helper takes its baseline, so the reloads are counted but the
    // start-up load is not.
    sdk.DeliverLoadFailed(c.format, {204, "no fill"});  // the load made at start-up
    const int loads = LoadsWithoutFill(c.format, kSeconds, c.press);
    // 110 / 9 gives 12. Dividing by nine instead of eight leaves room for the frames lost between
    // a failure and its reload.
    EXPECT_GE(loads, kSeconds / 9) << "the chain stopped";
    // One chain gives at most 110 / 8 + 1 = 14 loads, the extra one falling in the helper's
    // closing 8.1 seconds. Five presses add 10 for video, making 24, and 5 for interstitials,
    // making 19. A chain started by each press would go beyond that.
    EXPECT_LE(loads, kSeconds / 8 + 1 + kSeconds / 20 * c.loadsPerPress) << "the presses started chains of their own";
  }
}

TEST_F(MediationAdsTest, AReloadLeftByAServiceThatIsGoneStartsNoSecondChain) {
  sdk.DeliverLoadFailed(AdFormat::RewardedVideo, {204, "no fill"});
  // Lets the old service handle the failure and set its reload before it is destroyed.
  Step();
  world().Destroy(&ads->gameObject());
  Step();
  ASSERT_NE(MediationAds::Instance(), nullptr);                      // loads at once
  sdk.DeliverLoadFailed(AdFormat::RewardedVideo, {204, "no fill"});  // and its chain begins
  constexpr int kSeconds = 48;
  // One chain makes at most 48 / 8 + 1 = 7 loads in this time; a second one left over from the old
  // service would nearly double that. The null press is allowed, as the helper tests it before
  // calling.
  EXPECT_LE(LoadsWithoutFill(AdFormat::RewardedVideo, kSeconds, nullptr), kSeconds / 8 + 1);
}

// ---------------------------------------------------------------- banner

TEST_F(MediationAdsTest, BannerShowsAtTheBottomUntilLoadedThenAgainWhereItWas) {
  ads->showBannerAd();
  ASSERT_EQ(sdk.Count("ShowBanner"), 1);
  EXPECT_EQ(sdk.Last("ShowBanner")->position, BannerPosition::Bottom);
  EXPECT_EQ(sdk.Last("ShowBanner")->placement, kBannerPlacement);

  sdk.DeliverLoaded(AdFormat::Banner);
  Step();
  // This flag picks the call: while it is false showBannerAd asks for a new banner at the bottom,
  // and once it is true it brings the existing one back.
  EXPECT_TRUE(ads->_bLoadBannerSuccess);
  ads->showBannerAd();
  EXPECT_EQ(sdk.Count("ShowBanner"), 1);
  EXPECT_EQ(sdk.Count("ReshowBanner"), 1);

  // A failed load takes the flag back, so the next request goes through ShowBanner again.
  sdk.DeliverLoadFailed(AdFormat::Banner, {2, "timeout"});
  Step();
  ads->showBannerAd();
  EXPECT_EQ(sdk.Count("ShowBanner"), 2);

  ads->hideBannerAd();
  ads->removeBannerAd();
  EXPECT_EQ(sdk.Count("HideBanner"), 1);
  EXPECT_EQ(sdk.Count("RemoveBanner"), 1);
}

// ---------------------------------------------------------------- interstitial and native

TEST_F(MediationAdsTest, InterstitialShowsWhenReadyAndReloadsAfterClosing) {
  LogCapture log;
  const int loads = sdk.Count("Load", AdFormat::Interstitial);
  ads->showInterstitialAd();
  EXPECT_EQ(sdk.Count("Show", AdFormat::Interstitial), 0);
  EXPECT_EQ(sdk.Count("Load", AdFormat::Interstitial), loads + 1);
  EXPECT_TRUE(log.Contains("MediationAds: no interstitial to show: "));

  sdk.SetReady(AdFormat::Interstitial, true);
  ads->showInterstitialAd();
  EXPECT_EQ(sdk.Count("Show", AdFormat::Interstitial), 1);
  // Unlike a rewarded video, a shown interstitial does not load its successor at once; the load
  // follows when it closes.
  EXPECT_EQ(sdk.Count("Load", AdFormat::Interstitial), loads + 1);
  sdk.DeliverInterstitialClosed();
  Step();
  EXPECT_EQ(sdk.Count("Load", AdFormat::Interstitial), loads + 2);
}

TEST_F(MediationAdsTest, NativeLoadsFirstThenRendersWithItsLayout) {
  LogCapture log;
  ads->showNative();
  EXPECT_TRUE(log.Contains(std::string("Developer load native, unit id = ") + kNativePlacement));
  // The native listener is registered by this first use, not when the service is created.
  EXPECT_EQ(sdk.Count("SetListener", AdFormat::Native), 1);
  auto load = sdk.Last("Load", AdFormat::Native);
  ASSERT_TRUE(load);
  EXPECT_EQ(std::get<AdSize>(load->extras.at(ad_extra::kNativeAdSize)), (AdSize{1000, 800, false}));
  // The first call only loads. Nothing renders the ad when it arrives, so the caller has to ask
  // again.
  EXPECT_EQ(sdk.Count("RenderNative"), 0);

  sdk.SetReady(AdFormat::Native, true);
  ads->showNative();
  EXPECT_TRUE(log.Contains("Developer show native...."));
  EXPECT_EQ(sdk.Count("RenderNative"), 1);
  ASSERT_TRUE(sdk.lastNativeLayout());
  const NativeLayout l = *sdk.lastNativeLayout();
  // Each element is compared as a whole, so a change to any single number or colour of the layout
  // fails its line.
  EXPECT_EQ(l.container, (NativeElement{100, 100, 900, 600, "#ffffff", "#000000", 17}));
  EXPECT_EQ(l.adLogo, (NativeElement{0, 0, 90, 60, "#ffffff", "#000000", 17}));
  EXPECT_EQ(l.appIcon, (NativeElement{0, 100, 180, 150, "#ffffff", "#000000", 17}));
  EXPECT_EQ(l.callToAction, (NativeElement{0, 450, 900, 150, "#ff21bcab", "#ffffff", 17}));
  EXPECT_EQ(l.description, (NativeElement{180, 300, 700, 140, "#ffffff", "#777777", 10}));
  EXPECT_EQ(l.mainImage, (NativeElement{180, 20, 700, 290, "#ffffff", "#000000", 17}));
  EXPECT_EQ(l.title, (NativeElement{0, 300, 180, 150, "#ffffff", "#000000", 12}));
}

// ---------------------------------------------------------------- without an SDK

TEST_F(MediationAdsTest, WithoutAnSdkNoVideoIsEverReady) {
  // The service was created with an SDK in place and still notices the removal, so it has to look
  // the SDK up when called and not rely on a pointer kept from its creation.
  hostServices.ads = nullptr;
  LogCapture log;
  Probe reward, notReady;
  ads->showVideo(reward.Action(world()), notReady.Action(world()));
  ads->showBannerAd();
  EXPECT_EQ(notReady.runs, 1);
  // Both calls above meet the missing SDK, yet the message is logged for the first alone.
  EXPECT_EQ(log.Count("no ad SDK is installed"), 1);  // said once
  // Puts the fixture's SDK back before teardown, so the service is taken down in the same
  // surroundings as in the other tests.
  hostServices.ads = &sdk;
}

}  // namespace
}  // namespace dg::testing
