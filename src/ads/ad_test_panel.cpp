/*
 * Puts a hand-operated ad panel on screen in debug builds and turns its button presses into calls
 * on the ad service. ShowAdTestPanelInDebugBuild loads the template; the components' Awake methods
 * then attach the listeners. A press fetches the service afresh through Ads(), so onAds is only a
 * cache and may change between presses.
 */
#include "ads/ad_test_panel.h"

#include <functional>
#include <string>

#include "ads/mediation_ads.h"
#include "core/game_settings.h"
#include "platform/engine/component_data.h"
#include "platform/engine/game_object.h"
#include "platform/engine/resources.h"
#include "platform/engine/world.h"
#include "platform/host/host.h"
#include "platform/log/log.h"
#include "platform/engine/ui/button.h"

namespace dg {

namespace {
constexpr const char* kTemplate = "Prefabs/Ads/TempAds";
}

void AdTestPanel::Deserialize(const ComponentData& d) {
  d.Ref("ShowVideo", ShowVideo);
  d.Ref("ShowBanner", ShowBanner);
  d.Ref("HideBanner", HideBanner);
  d.Ref("ReShowBanner", ReShowBanner);
  d.Ref("ShowInterstitial", ShowInterstitial);
  d.Ref("ShowNative", ShowNative);
}

// Existing() never creates a service, so with none alive this gives null and a press does nothing.
MediationAds* AdTestPanel::Ads() {
  // The service lives across scenes but may have been replaced (tests do that).
  if (onAds != MediationAds::Existing()) onAds = MediationAds::Existing();
  return onAds;
}

void AdTestPanel::Awake() {
  instance_ = this;
  if (!onAds) onAds = MediationAds::Instance();
  auto bind = [this](Button* b, const char* name, std::function<void(MediationAds&)> op) {
    // A missing button costs only its own operation: the error is logged and the later bind calls
    // still run.
    if (!b) {
      log::Error(std::string("AdTestPanel: no button ") + name);
      return;
    }
    b->AddListener([this, op = std::move(op)] {
      if (MediationAds* ads = Ads()) op(*ads);
    });
  };
  bind(ShowVideo, "ShowVideo", [](MediationAds& a) { a.showVideo(nullptr, nullptr); });
  bind(ShowBanner, "ShowBanner", [](MediationAds& a) { a.showBannerAd(); });
  bind(HideBanner, "HideBanner", [](MediationAds& a) { a.hideBannerAd(); });
  bind(ReShowBanner, "ReShowBanner", [](MediationAds& a) { a.reshowBannerAd(); });
  bind(ShowInterstitial, "ShowInterstitial", [](MediationAds& a) { a.showInterstitialAd(); });
  bind(ShowNative, "ShowNative", [](MediationAds& a) { a.showNative(); });
}

void AdTestPanel::Start() {
  // Running the setup again does not register the format listeners twice, since the load methods
  // create them only while their pointers are null.
  if (MediationAds* ads = Ads()) ads->Initialize();
}

void AdTestPanel::OnDestroy() {
  if (instance_ == this) instance_ = nullptr;
}

void AdTestToggle::Awake() {
  GameObject* toggle = gameObject().Find("Toggle");
  GameObject* panel = gameObject().Find("Panel");
  Button* b = toggle ? toggle->GetComponent<Button>() : nullptr;
  if (!b || !panel) {
    log::Error("AdTestToggle: \"" + gameObject().Path() + "\" needs a Toggle button and a Panel");
    return;
  }
  ObjectRef panelRef(panel);
  // The panel is looked up at each press; once it is gone, a press does nothing.
  b->AddListener([panelRef] {
    if (GameObject* p = panelRef.get()) p->SetActive(!p->activeSelf());
  });
}

void AdTestToggle::Update() {
  // Repeated each frame because a root added later would otherwise stand after this one.
  if (!gameObject().parent()) gameObject().SetAsLastSibling();
}

void ShowAdTestPanelInDebugBuild(World& world) {
  const bool debug = host().debugBuild || (InstalledSettings() && InstalledSettings()->game.debug);
  if (!debug || world.FindObject("TempAds")) return;
  GameObject* o = world.resources().Instantiate(kTemplate, nullptr);
  if (!o) return;
  world.DontDestroyOnLoad(o);
}

}  // namespace dg
