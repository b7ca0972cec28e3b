/*
 * Fills the ad settings with the fixture's ids, then installs them and the SDK before building the
 * canvas, the overlay and the ad service.
 */
#include "ads/ads_fixture.h"

namespace dg::testing {

AdsHostParts::AdsHostParts() {
  settings.ads.mediation_app_id = kAppId;
  settings.ads.mediation_app_key = kAppKey;
  settings.ads.rewarded_placement = kRewardedPlacement;
  settings.ads.interstitial_placement = kInterstitialPlacement;
  settings.ads.banner_placement = kBannerPlacement;
  settings.ads.native_placement = kNativePlacement;
}

AdsTest::AdsTest() {
  hostServices.ads = &sdk;
  hostServices.settings = &settings;
  canvas = world().CreateObject("Canvas");
  world().CreateObject("SubPanels", canvas);
  Instantiate("Prefabs/UI/TipPanel", canvas);
  GameObject* o = Instantiate("Prefabs/UI/LoadingPanel", canvas);
  overlay = o ? o->GetComponent<LoadingPanel>() : nullptr;
  // Comes after the host services are set, because creating the service already initialises the
  // SDK and starts loads with these ids.
  ads = MediationAds::Instance();
  MediationAds::RewardedVideoCallback_ = nullptr;
}

}  // namespace dg::testing
