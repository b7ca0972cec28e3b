#pragma once
// MediationAds: the game's one gateway to the ad-mediation SDK (host().Ads()). It keeps one
// placement per format, loads and reloads, and shows ads on request. Its main job is the
// rewarded-video contract:
//
//   MediationAds::Instance()->showVideo([] { PayTheReward(); },     // reward action
//                                       [] { ShowExitAgain(); });   // not-ready action
//
// - The reward action runs only when the SDK reports the reward: once, on the main thread,
//   in a later frame than the SDK's event (whatever thread that came on). A video closed
//   without the reward pays nothing; a reward that comes after the close still pays.
// - With no video ready the not-ready action runs at once, before showVideo returns, and a
//   load is asked for. The ad-wait overlay (LoadingPanel) tries once more 5 seconds later
//   with the same reward action, so a caller may see its not-ready action run and then,
//   5 seconds later, the reward action paid as well.
// - A later request replaces the pending reward action: only the last one can be paid.
// - Either action may be empty.
//
// Loading: a shown rewarded video loads the next one at once, while it plays; a closed
// interstitial loads the next. A failed rewarded or interstitial load loads again 8 seconds
// later, endlessly while nothing fills, but with one such reload waiting per format at most.
//
// PanelManager shows the banner before every panel push (showBannerAd) and hides it after
// every pop (hideBannerAd).
//
// Instance() is main-thread only. The first request creates the service on a root object
// "MediationAds" kept across scene loads; creation initialises the SDK and starts loading a
// banner, a rewarded video and an interstitial. It answers nullptr only when no World
// exists. A MediationAds placed in a scene instead publishes itself the same way.
//
// Tests: install a ScriptedAdSdk (platform/ads/scripted_ad_sdk.h) as host().ads, mark the
// video ready (SetReady(AdFormat::RewardedVideo, true)), call showVideo, then let the SDK
// report it (CompleteVideo(), or DeliverReward() and DeliverClosed()) and step one frame:
// the reward action runs in that frame. Without host().ads the service logs an error once
// and behaves as if no ad were ever ready.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "ads/i_ads.h"
#include "platform/ads/ad_sdk.h"

namespace dg {

class MediationAds final : public IAds {
 public:
  using Action = std::function<void()>;

  class InitListener;
  class GetLocationListener;
  class RewardedVideoListener;
  class InterstitalCallback;
  class BannerCallback;
  class NativeAdListener;

  MediationAds();
  ~MediationAds() override;

  // The ad service (see above). Main thread.
  static MediationAds* Instance();
  // The ad service if it exists; never creates it. Main thread.
  static MediationAds* Existing() { return instance_; }

  // Sets up the SDK (tool plug-ins, custom data, channel labels, debug log, region query,
  // initialisation) and starts the first loads without waiting for the result. Runs when
  // the service is created; the ad test panel runs it once more.
  void Initialize() override;

  // ---- Rewarded video ----
  // Asks for a rewarded video (the contract above). Main thread.
  void showVideo(Action reward, const Action& notReady = nullptr);
  // True from the show of a ready rewarded video until it closes (played or failed); false
  // without an ad service. Screens that must not open over a video ask this.
  static bool VideoShowing();
  // Registers the rewarded listener (first call only) and loads the rewarded placement.
  void loadVideo();
  // The per-network settings attached to the rewarded placement: network id as decimal
  // text → JSON text, in insertion order.
  static AdNetworkSettings addsetting();

  // ---- Interstitial ----
  // Shows a ready interstitial, or logs and loads one.
  void showInterstitialAd();
  void loadInterstitialAd();

  // ---- Banner ----
  // Shows the banner: at the bottom until one has loaded, then again at its place.
  void showBannerAd();
  void hideBannerAd();
  void reshowBannerAd();
  void removeBannerAd();
  void loadBannerAd();

  // ---- Native (the ad test panel only) ----
  void showNative();
  void loadNative();
  // The seven-element layout a native ad is rendered with.
  static NativeLayout NativeAdLayout();

  // ---- Fields ----
  std::string mPlacementId_native_all;
  std::string mPlacementId_rewardvideo_all;
  std::string mPlacementId_interstitial_all;
  std::string mPlacementId_banner_all;
  // Created and registered with the SDK on the first load of their format.
  std::shared_ptr<NativeAdListener> callbackListener_native;
  std::shared_ptr<RewardedVideoListener> callbackListener_rewardvideo;
  std::shared_ptr<InterstitalCallback> callbackListener_interstitial;
  std::shared_ptr<BannerCallback> callbackListener_banner;
  // The reward action of the video being shown; run (and cleared) by the reward event.
  // Main thread only.
  static inline Action RewardedVideoCallback_;
  // Whether the banner placement has a loaded banner: decides how showBannerAd asks.
  bool _bLoadBannerSuccess = false;

  // ---- Component ----
  void Awake() override;
  void OnDestroy() override;

  // Work an SDK listener hands to the main thread (at once, or after `seconds` of game
  // time); dropped with an error line when no dispatcher exists. Any thread.
  static void OnMainThread(Action work, float seconds = 0);

 private:
  bool videoShowing_ = false;  // VideoShowing()
  // The SDK, or nullptr (logged once) when the program installed none.
  AdSdk* Sdk();
  // After a failed rewarded or interstitial load: loads that format again 8 seconds later,
  // unless a reload of it is already waiting. While nothing fills, every press that finds
  // no ad loads once more and fails as well; each of those failures must not start an
  // endless chain of its own. Main thread.
  void ReloadAfterFailure(AdFormat format);
  bool& ReloadWaiting(AdFormat format);

  static inline MediationAds* instance_ = nullptr;
  static inline uint64_t lastSerial_ = 0;
  // Tells this service from a later one: a reload left waiting by a service that is gone
  // belongs to no chain of the service that serves now (which loaded when it was made).
  const uint64_t serial_ = ++lastSerial_;
  bool missingSdkLogged_ = false;
  bool videoReloadWaiting_ = false;
  bool interstitialReloadWaiting_ = false;
};

}  // namespace dg
