#pragma once
// AdsTest: a game test with the scripted ad SDK and ad settings installed, a minimal game
// canvas ("Canvas" with "SubPanels", "TipPanel" and the ad-wait overlay "LoadingPanel")
// and the ad service created. The SDK and the settings outlive the World. Header-only,
// so other test programs (the lucky spin's) include it as it is.
#include <string>

#include <gtest/gtest.h>

#include "ads/mediation_ads.h"
#include "core/game_settings.h"
#include "panels/loading_panel.h"
#include "platform/ads/scripted_ad_sdk.h"
#include "services/game_service.h"
#include "support/game_test.h"

namespace dg::testing {

inline constexpr const char* kRewardedPlacement = "b1f0c0a0e0d0a1";
inline constexpr const char* kInterstitialPlacement = "b1f0c0a0e0d0a2";
inline constexpr const char* kBannerPlacement = "b1f0c0a0e0d0a3";
inline constexpr const char* kNativePlacement = "b1f0c0a0e0d0a4";
inline constexpr const char* kAppId = "a5b6c7d8e9f0a1";
inline constexpr const char* kAppKey = "0f1e2d3c4b5a69788796a5b4c3d2e1f0";

// Built before the GameTest part, so it is destroyed after the World.
struct AdsHostParts {
  AdsHostParts() {
    settings.ads.mediation_app_id = kAppId;
    settings.ads.mediation_app_key = kAppKey;
    settings.ads.rewarded_placement = kRewardedPlacement;
    settings.ads.interstitial_placement = kInterstitialPlacement;
    settings.ads.banner_placement = kBannerPlacement;
    settings.ads.native_placement = kNativePlacement;
  }
  ScriptedAdSdk sdk;
  Settings settings;
};

class AdsTest : public AdsHostParts, public GameTest {
 protected:
  // `minimalCanvas`: a bare "Canvas" with the overlays; otherwise the test loads a scene.
  explicit AdsTest(bool minimalCanvas = true) {
    hostServices.ads = &sdk;
    InstallSettings(&settings);
    MediationAds::RewardedVideoCallback_ = nullptr;
    if (!minimalCanvas) return;
    canvas = world().CreateObject("Canvas");
    world().CreateObject("SubPanels", canvas);
    Instantiate("Prefabs/UI/TipPanel", canvas);
    GameObject* o = Instantiate("Prefabs/UI/LoadingPanel", canvas);
    overlay = o ? o->GetComponent<LoadingPanel>() : nullptr;
    ads = MediationAds::Instance();
  }
  ~AdsTest() override { MediationAds::RewardedVideoCallback_ = nullptr; }

  // The frame loop's current frame number.
  uint64_t frame() { return world().frameCount(); }
  bool OverlayShowing() { return overlay && overlay->gameObject().activeSelf(); }
  bool VideoShowing() { return MediationAds::VideoShowing(); }

  GameObject* canvas = nullptr;
  LoadingPanel* overlay = nullptr;
  MediationAds* ads = nullptr;
};

}  // namespace dg::testing
