// The headless driver's "ads" lines against the simulated network on the game scene: the
// script that shows the banner, the video overlay and the wheel mid-turn plays through.
#include <string>

#include <gtest/gtest.h>

#include "ads/mediation_ads.h"
#include "diamondgrove/ad_services.h"
#include "diamondgrove/driver.h"
#include "platform/log/log.h"
#include "services/game_service.h"
#include "support/game_test.h"
#include "support/script_run.h"

namespace dg::testing {
namespace {

// Built before the GameTest part, so the network outlives the World.
struct SimulatedAdsPart {
  SimulatedAdsPart() {
    settings.ads.mediation_app_id = "a5b6c7d8e9f0a1";
    settings.ads.mediation_app_key = "0f1e2d3c4b5a69788796a5b4c3d2e1f0";
    settings.ads.rewarded_placement = "b1f0c0a0e0d0a1";
    settings.ads.simulated.video_seconds = 15;
    ads = MakeAdServices(settings);
  }
  Settings settings;
  AdServices ads;
};

class DriverAdsTest : public SimulatedAdsPart, public GameTest {
 protected:
  DriverAdsTest() {
    ads.InstallInto(hostServices);
    InstallSettings(&settings);
    LoadScene(1);
  }

  DriverResult Play(const std::string& file) {
    DriverHooks hooks;
    hooks.ads = ads.DriverHooks();
    hooks.clock = &wallClock;
    hooks.store = &store();
    hooks.log = &log;
    return PlayScriptFile(file, world(), hooks);
  }

  LogCapture log;
};

TEST_F(DriverAdsTest, OverlayScriptPlaysThrough) {
  DriverResult r = Play(std::string(DG_SOURCE_DIR) + "/tests/ads/scripts/ad_overlays.dgs");
  EXPECT_TRUE(r.ok) << r.message;
}

TEST_F(DriverAdsTest, WatchAndSkipWithNothingOnScreenOnlySaySo) {
  DriverAds hooks = ads.DriverHooks();
  hooks.watch();
  hooks.skip();
  EXPECT_TRUE(log.Contains("ads watch: no rewarded video is playing"));
  EXPECT_TRUE(log.Contains("ads skip: no full-screen ad is showing"));
}

TEST_F(DriverAdsTest, TheNextVideoIsReadyWhenTheShownOneEnds) {
  // Videos fill within a second; the player watches one and asks for the next at once.
  ads.network->SetFillOverride(true);
  Advance(2);
  MediationAds* service = MediationAds::Instance();
  ASSERT_NE(service, nullptr);
  int paid = 0;
  for (int video = 0; video < 3; ++video) {
    SCOPED_TRACE(video);
    service->showVideo([&] { ++paid; }, nullptr);
    EXPECT_TRUE(MediationAds::VideoShowing()) << "no video was ready: the overlay waits";
    Advance(settings.ads.simulated.video_seconds + 1);
    EXPECT_EQ(paid, video + 1);
    EXPECT_FALSE(MediationAds::VideoShowing());
  }
}

}  // namespace
}  // namespace dg::testing
