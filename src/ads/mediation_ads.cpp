/*
 * Passes the game's ad requests to the SDK in host().ads and keeps the state that spans them:
 * placement ids, one listener per format, the pending reward and the reload flags. Awake publishes
 * the service and runs Initialize, which configures the SDK and then asks for the first banner,
 * video and interstitial. The video, interstitial and native shows check readiness first and fall
 * back to a load. Delayed reloads find the service again through Existing() instead of holding a
 * pointer to it.
 */
#include "ads/mediation_ads.h"

#include <nlohmann/json.hpp>

#include "ads/mediation_ads_listeners.h"
#include "ads/ad_test_panel.h"
#include "core/game_settings.h"
#include "core/main_thread.h"
#include "panels/panel_manager.h"
#include "platform/engine/game_object.h"
#include "platform/engine/resources.h"
#include "platform/engine/world.h"
#include "platform/host/host.h"
#include "platform/log/log.h"

namespace dg {

namespace {

const Settings::Ads& AdSettings() {
  static const Settings defaults = Settings::Defaults();
  return InstalledSettings() ? InstalledSettings()->ads : defaults.ads;
}

// The custom-data entry and channel labels handed to the SDK before it starts ([ads]).
struct SdkLabels {
  std::string customDataKey;
  std::string customDataValue;
  std::string channel;
  std::string subChannel;
};

SdkLabels LabelsFrom(const Settings::Ads& ads) {
  return SdkLabels{ads.custom_data_key, ads.custom_data_value, ads.channel, ads.sub_channel};
}

}  // namespace

// Placement ids are copied once, here. Settings installed later change what Initialize reads, such
// as the app id and labels, but not these ids.
MediationAds::MediationAds() {
  const Settings::Ads& s = AdSettings();
  mPlacementId_native_all = s.native_placement;
  mPlacementId_rewardvideo_all = s.rewarded_placement;
  mPlacementId_interstitial_all = s.interstitial_placement;
  mPlacementId_banner_all = s.banner_placement;
}

MediationAds::~MediationAds() {
  if (instance_ == this) instance_ = nullptr;
}

// ---------------------------------------------------------------- lifetime

MediationAds* MediationAds::Instance() {
  if (instance_) return instance_;
  if (!World::HasCurrent()) return nullptr;
  World& world = World::Current();
  GameObject* o = world.CreateObject("MediationAds");
  world.DontDestroyOnLoad(o);
  o->AddComponent<MediationAds>();  // Awake publishes it and initialises
  return instance_;
}

void MediationAds::Awake() {
  if (instance_ && instance_ != this)
    log::Warning("MediationAds: a second ad service was created; the newest one serves from now on");
  // Published before Initialize and the test panel run: the panel's Awake may call Instance(),
  // which would create another service if instance_ were still null.
  instance_ = this;
  // The SDK's listeners hand their work over through the dispatcher, which must be made
  // here, on the main thread.
  MainThread::Instance();
  Initialize();
  ShowAdTestPanelInDebugBuild(world());
}

// Only the serving instance clears the shared pointer and reward; a service that was already
// replaced leaves the newer one's pending reward alone.
void MediationAds::OnDestroy() {
  // The listeners stay with the SDK (they hold nothing); with no service they do nothing.
  // A pending reward action belongs to the screens of this service's world: it must not
  // run for a reward that a later service receives.
  if (instance_ == this) {
    instance_ = nullptr;
    RewardedVideoCallback_ = nullptr;
  }
}

// The host is asked at every call, so an SDK installed after this service was made is still picked
// up. The flag limits the error to one line per service.
AdSdk* MediationAds::Sdk() {
  if (host().ads) return host().ads;
  if (!missingSdkLogged_) {
    missingSdkLogged_ = true;
    log::Error("MediationAds: no ad SDK is installed (dg::Host::ads); no ad will be ready");
  }
  return nullptr;
}

void MediationAds::OnMainThread(Action work, float seconds) {
  // Existing(), not Instance(): this may run on an SDK thread, and the dispatcher has to be made
  // on the main thread, as Awake does.
  MainThread* dispatcher = MainThread::Existing();
  if (!dispatcher) {
    log::Error("MediationAds: an ad event arrived with no main-thread dispatcher; its work is dropped");
    return;
  }
  if (seconds > 0) dispatcher->Execute(std::move(work), seconds);
  else dispatcher->Execute(std::move(work));
}

// ---------------------------------------------------------------- initialisation

void MediationAds::Initialize() {
  AdSdk* sdk = Sdk();
  if (!sdk) return;
  const Settings::Ads& s = AdSettings();
  const SdkLabels labels = LabelsFrom(s);
  sdk->SetViewHost(&world());
  sdk->PrepareTools();
  sdk->SetCustomData({{labels.customDataKey, labels.customDataValue}});
  sdk->SetChannel(labels.channel);
  sdk->SetSubChannel(labels.subChannel);
  sdk->SetDebugLog(true);
  sdk->RequestRegion(std::make_shared<GetLocationListener>());
  sdk->Initialize(s.mediation_app_id, s.mediation_app_key, std::make_shared<InitListener>());
  // The first loads go out at once, without waiting for the initialisation result.
  loadBannerAd();
  loadVideo();
  loadInterstitialAd();
}

// ---------------------------------------------------------------- rewarded video

void MediationAds::loadVideo() {
  AdSdk* sdk = Sdk();
  if (!sdk) return;
  // The null pointer marks the first call: listener and network settings go to the SDK once, ahead
  // of the first Load, and later calls only load.
  if (!callbackListener_rewardvideo) {
    callbackListener_rewardvideo = std::make_shared<RewardedVideoListener>();
    log::Info("Developer init video....placementId:" + mPlacementId_rewardvideo_all);
    sdk->SetRewardedVideoListener(callbackListener_rewardvideo);
    sdk->SetNetworkSettings(mPlacementId_rewardvideo_all, addsetting());
  }
  sdk->Load(AdFormat::RewardedVideo, mPlacementId_rewardvideo_all,
            {{"UserId", std::string("test_user_id")}, {"UserExtraData", std::string("test_user_extra_data")}});
}

bool MediationAds::VideoShowing() { return instance_ && instance_->videoShowing_; }

// The overlay gets the reward action without std::move because the ready path still needs it for
// RewardedVideoCallback_.
void MediationAds::showVideo(Action reward, const Action& notReady) {
  // 1. The overlay shows (arming its 5-second retry once) and keeps this reward action.
  if (PanelManager* ui = PanelManager::Instance()) ui->OpenLoadingPanel(reward);
  log::Info("Developer show video....");
  AdSdk* sdk = Sdk();
  if (sdk && sdk->IsReady(AdFormat::RewardedVideo, mPlacementId_rewardvideo_all)) {
    // Flag and action are both set before Show, so an event that arrives while Show is still
    // running finds them in place. If action A is still pending when B's video is shown, A is
    // dropped and only B can be paid.
    videoShowing_ = true;
    RewardedVideoCallback_ = std::move(reward);  // replaces whatever was pending
    sdk->Show(AdFormat::RewardedVideo, mPlacementId_rewardvideo_all);
    // The shown video is used up: the next one loads while this one plays, so that the
    // next request finds it ready instead of waiting behind the overlay.
    loadVideo();
    return;
  }
  // This path leaves RewardedVideoCallback_ untouched, so a late reward for an earlier video can
  // still pay.
  log::Info("奖励广告 " +
            (sdk ? sdk->StatusText(AdFormat::RewardedVideo, mPlacementId_rewardvideo_all) : std::string("no ad SDK")));
  loadVideo();
  videoShowing_ = false;
  // Runs last, once the load is requested and the flag cleared, so a callback that asks
  // VideoShowing() gets false.
  if (notReady) notReady();
}

namespace {
constexpr float kReloadSeconds = 8.0f;
}  // namespace

// Returns a reference so that callers can set the flag through it. Any format other than
// RewardedVideo maps to the interstitial flag, so pass only those two.
bool& MediationAds::ReloadWaiting(AdFormat format) {
  return format == AdFormat::RewardedVideo ? videoReloadWaiting_ : interstitialReloadWaiting_;
}

// Keeps one reload waiting per format. A failure at 0 s books a load for 8 s; failures at 3 s and
// 5 s add nothing; if the load made at 8 s fails at 9 s, the next is booked for 17 s.
void MediationAds::ReloadAfterFailure(AdFormat format) {
  if (ReloadWaiting(format)) {
    log::Info(std::string(AdFormatName(format)) + ": a reload is already waiting; no second one");
    return;
  }
  ReloadWaiting(format) = true;
  OnMainThread(
      [format, serial = serial_] {
        MediationAds* ads = Existing();
        // Eight seconds on, the service that booked this may be gone. If service 1 booked it and
        // service 2 now serves, the serials differ and the work ends here.
        if (!ads || ads->serial_ != serial) return;
        // Cleared before loading, so that a failure of this very load can book the next reload.
        ads->ReloadWaiting(format) = false;
        if (format == AdFormat::RewardedVideo) ads->loadVideo();
        else ads->loadInterstitialAd();
      },
      kReloadSeconds);
}

AdNetworkSettings MediationAds::addsetting() {
  using ordered = nlohmann::ordered_json;
  AdNetworkSettings settings;
  for (const char* network : {"2", "6", "5", "4", "3", "7", "9", "10", "11", "12"})
    settings.emplace_back(network, ordered::object().dump());
  // ordered_json writes keys in the order they are added, where plain json would sort them. This
  // entry becomes {"orientation":1,"isSoundEnable":true,"isBackButtonImmediatelyEnable":false}.
  ordered n13 = ordered::object();
  n13["orientation"] = 1;
  n13["isSoundEnable"] = true;
  n13["isBackButtonImmediatelyEnable"] = false;
  settings.emplace_back("13", n13.dump());
  ordered n14 = ordered::object();
  n14["enableConfirmationDialog"] = false;
  n14["enableResultsDialog"] = false;
  settings.emplace_back("14", n14.dump());
  ordered n15 = ordered::object();
  n15["requirePermission"] = true;
  n15["orientation"] = 1;
  n15["supportDeepLink"] = true;
  n15["rewardName"] = "金币";
  n15["rewardCount"] = 1;
  settings.emplace_back("15", n15.dump());
  return settings;
}

// ---------------------------------------------------------------- interstitial

void MediationAds::loadInterstitialAd() {
  AdSdk* sdk = Sdk();
  if (!sdk) return;
  if (!callbackListener_interstitial) {
    callbackListener_interstitial = std::make_shared<InterstitalCallback>();
    sdk->SetInterstitialListener(callbackListener_interstitial);
  }
  sdk->Load(AdFormat::Interstitial, mPlacementId_interstitial_all,
            {{"UseRewardedVideoAsInterstitial", std::string("0")}});
}

void MediationAds::showInterstitialAd() {
  AdSdk* sdk = Sdk();
  if (!sdk) return;
  if (sdk->IsReady(AdFormat::Interstitial, mPlacementId_interstitial_all)) {
    sdk->Show(AdFormat::Interstitial, mPlacementId_interstitial_all);
    return;
  }
  // The request itself is not remembered: the load only prepares an ad for a later call.
  log::Info("插屏广告 " + sdk->StatusText(AdFormat::Interstitial, mPlacementId_interstitial_all));
  loadInterstitialAd();
}

// ---------------------------------------------------------------- banner

void MediationAds::loadBannerAd() {
  AdSdk* sdk = Sdk();
  if (!sdk) return;
  if (!callbackListener_banner) {
    callbackListener_banner = std::make_shared<BannerCallback>();
    sdk->SetBannerListener(callbackListener_banner);
  }
  // The screen's width: the banner spans it; 200 pixels is the tallest it may be.
  const int width = static_cast<int>(world().CanvasSize().x);
  // The cast drops any fraction, and the same width goes into both entries: a canvas 1080.5 wide
  // gives 1080 twice. It is measured at each load.
  sdk->Load(AdFormat::Banner, mPlacementId_banner_all,
            {{ad_extra::kBannerSize, AdSize{width, 200, true}},
             {ad_extra::kInlineAdaptiveWidth, static_cast<int64_t>(width)},
             {ad_extra::kInlineAdaptiveOrientation, ad_extra::kOrientationCurrent}});
}

// Unlike the video and interstitial shows, this one never asks for a load.
void MediationAds::showBannerAd() {
  if (_bLoadBannerSuccess) {
    reshowBannerAd();
    return;
  }
  if (AdSdk* sdk = Sdk()) sdk->ShowBanner(mPlacementId_banner_all, BannerPosition::Bottom);
}

void MediationAds::reshowBannerAd() {
  if (AdSdk* sdk = Sdk()) sdk->ReshowBanner(mPlacementId_banner_all);
}

void MediationAds::hideBannerAd() {
  if (AdSdk* sdk = Sdk()) sdk->HideBanner(mPlacementId_banner_all);
}

void MediationAds::removeBannerAd() {
  if (AdSdk* sdk = Sdk()) sdk->RemoveBanner(mPlacementId_banner_all);
}

// ---------------------------------------------------------------- native

NativeLayout MediationAds::NativeAdLayout() {
  NativeLayout l;
  l.container = {100, 100, 900, 600, "#ffffff", "#000000", 17};
  l.adLogo = {0, 0, 90, 60, "#ffffff", "#000000", 17};
  l.appIcon = {0, 100, 180, 150, "#ffffff", "#000000", 17};
  l.callToAction = {0, 450, 900, 150, "#ff21bcab", "#ffffff", 17};
  l.description = {180, 300, 700, 140, "#ffffff", "#777777", 10};
  l.mainImage = {180, 20, 700, 290, "#ffffff", "#000000", 17};
  l.title = {0, 300, 180, 150, "#ffffff", "#000000", 12};
  return l;
}

void MediationAds::loadNative() {
  AdSdk* sdk = Sdk();
  if (!sdk) return;
  log::Info("Developer load native, unit id = " + mPlacementId_native_all);
  if (!callbackListener_native) {
    callbackListener_native = std::make_shared<NativeAdListener>();
    sdk->SetNativeListener(callbackListener_native);
  }
  sdk->Load(AdFormat::Native, mPlacementId_native_all, {{ad_extra::kNativeAdSize, AdSize{1000, 800, false}}});
}

void MediationAds::showNative() {
  AdSdk* sdk = Sdk();
  if (!sdk) return;
  // Initialize loads no native ad, so the first call normally finds none ready and only loads one;
  // a call after that load has succeeded shows it.
  if (!sdk->IsReady(AdFormat::Native, mPlacementId_native_all)) {
    loadNative();
    return;
  }
  log::Info("Developer show native....");
  std::shared_ptr<NativeAdView> view = sdk->CreateNativeAdView(NativeAdLayout());
  log::Info("Developer show native view created, unit id = " + mPlacementId_native_all);
  // The view is handed over and not kept here, so each show builds a new one.
  sdk->RenderNative(mPlacementId_native_all, std::move(view));
}

}  // namespace dg
