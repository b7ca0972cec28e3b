// The scripted SDK that the game's ad tests drive: readiness decided by the test, every
// call recorded, events delivered on its own thread and finished when Deliver returns.
#include "platform/ads/scripted_ad_sdk.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/ads/ad_event_recorder.h"

namespace dg {
namespace {

using testing::AdEventRecorder;
using ::testing::ElementsAre;

class ScriptedSdkTest : public ::testing::Test {
 protected:
  ScriptedSdkTest() { rec.Attach(sdk); }
  // Declared before sdk so that it is destroyed after it: the listeners point into rec, and the
  // SDK delivers on its own thread.
  AdEventRecorder rec;
  ScriptedAdSdk sdk;
};

TEST_F(ScriptedSdkTest, ReadinessIsPerFormatAndAShowUsesTheAdUp) {
  EXPECT_FALSE(sdk.IsReady(AdFormat::RewardedVideo, "rv"));
  sdk.SetReady(AdFormat::RewardedVideo, true);
  EXPECT_TRUE(sdk.IsReady(AdFormat::RewardedVideo, "rv"));
  EXPECT_FALSE(sdk.IsReady(AdFormat::Interstitial, "it"));
  // The show takes the ad that SetReady put up, so readiness drops without another SetReady call.
  sdk.Show(AdFormat::RewardedVideo, "rv");
  EXPECT_FALSE(sdk.IsReady(AdFormat::RewardedVideo, "rv"));
}

TEST_F(ScriptedSdkTest, EventsRunOnItsOwnThreadBeforeDeliverReturns) {
  sdk.Load(AdFormat::RewardedVideo, "rv", {{"UserId", std::string("u")}});
  // No placement is passed here: the "rv" in the recorded line comes from the Load before it.
  sdk.DeliverLoaded(AdFormat::RewardedVideo);
  sdk.DeliverLoadFailed(AdFormat::RewardedVideo, {3, "timeout"});
  sdk.Show(AdFormat::RewardedVideo, "rv");
  // CompleteVideo yields two events, the reward and then a close marked rewarded;
  // DeliverClosed(false) adds a close alone. Show delivers nothing by itself.
  sdk.CompleteVideo();
  sdk.DeliverClosed(false);
  EXPECT_THAT(rec.Events(), ElementsAre("rewarded loaded rv", "rewarded load failed rv 3 timeout", "rewarded reward rv",
                                        "rewarded closed rv rewarded", "rewarded closed rv unrewarded"));
  EXPECT_TRUE(rec.AllOffCreatorThread());
}

TEST_F(ScriptedSdkTest, RecordsCallsWithTheirPlacementsAndExtras) {
  sdk.Load(AdFormat::Banner, "b", {{ad_extra::kBannerSize, AdSize{540, 200, true}}});
  sdk.ShowBanner("b", BannerPosition::Bottom);
  sdk.ReshowBanner("b");
  // Counts go by call name and format together, so the banner load must not show up under
  // RewardedVideo.
  EXPECT_EQ(sdk.Count("Load", AdFormat::Banner), 1);
  EXPECT_EQ(sdk.Count("Load", AdFormat::RewardedVideo), 0);
  auto load = sdk.Last("Load", AdFormat::Banner);
  // Stops the test before load is dereferenced below.
  ASSERT_TRUE(load);
  EXPECT_EQ(std::get<AdSize>(load->extras.at(ad_extra::kBannerSize)), (AdSize{540, 200, true}));
  EXPECT_EQ(sdk.Last("ShowBanner")->position, BannerPosition::Bottom);
  EXPECT_EQ(sdk.placement(AdFormat::Banner), "b");
  sdk.ClearCalls();
  EXPECT_EQ(sdk.Count("ShowBanner"), 0);
}

// Each request waits on its own, even for the same listener: two requests give two "region EU"
// lines, and that delivery leaves none waiting for "US".
TEST_F(ScriptedSdkTest, RegionGoesToEachWaitingRequestOnce) {
  sdk.RequestRegion(rec.location);
  sdk.RequestRegion(rec.location);
  sdk.DeliverRegion("EU");
  sdk.DeliverRegion("US");  // nobody waits any more
  EXPECT_THAT(rec.Events(), ElementsAre("region EU", "region EU"));
}

TEST_F(ScriptedSdkTest, InitResultGoesToTheLastInitListener) {
  sdk.Initialize("id", "key", rec.init);
  // A failure does not use up the listener, so the success that follows still reaches it.
  sdk.DeliverInitFailed({7, "bad key"});
  sdk.DeliverInitSuccess();
  EXPECT_THAT(rec.Events(), ElementsAre("init failed 7 bad key", "init success"));
  EXPECT_EQ(sdk.appId(), "id");
}

}  // namespace
}  // namespace dg
