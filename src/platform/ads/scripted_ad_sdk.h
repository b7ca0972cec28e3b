#pragma once
// A scripted ad SDK for tests: it records every call, answers IsReady per format as the
// test decides, and delivers exactly the events the test asks for — on its own thread, at
// the moment the test chooses. Each Deliver… call returns once the listener has run.
//
//   ScriptedAdSdk sdk;                     // host.ads = &sdk
//   sdk.SetReady(AdFormat::RewardedVideo, true);
//   MediationAds::Instance()->showVideo(pay, nullptr);
//   sdk.CompleteVideo();                   // reward, then closed, on the SDK's thread
//   world.Step();                          // the reward action runs in this frame
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/ads/ad_event_thread.h"
#include "platform/ads/ad_sdk.h"

namespace dg {

// One recorded call. `what` is the AdSdk method's name ("Load", "Show", "ShowBanner", …).
struct ScriptedAdCall {
  std::string what;
  std::optional<AdFormat> format;
  std::string placement;
  AdExtras extras;
  std::optional<BannerPosition> position;
};

class ScriptedAdSdk final : public AdSdk {
 public:
  ScriptedAdSdk() = default;
  ~ScriptedAdSdk() override = default;

  // ---- What the test decides ----
  // IsReady answers `ready` for every placement of `format`. Showing a rewarded video or an
  // interstitial uses the ad up (IsReady turns false until the test says otherwise).
  void SetReady(AdFormat format, bool ready);
  void SetConsentLevel(GdprLevel level);
  void SetStatusText(AdFormat format, std::string text);

  // ---- Events, each run on the SDK's thread; the call returns once it ran ----
  // The placement is the last one the game used for that format (Load or Show).
  void DeliverInitSuccess();
  void DeliverInitFailed(const AdError& error);
  // To every region request still unanswered.
  void DeliverRegion(const std::string& region);
  void DeliverLoaded(AdFormat format);
  void DeliverLoadFailed(AdFormat format, const AdError& error);
  void DeliverReward();
  void DeliverClosed(bool rewarded);
  // Reward, then closed (rewarded).
  void CompleteVideo();
  void DeliverPlayStart();
  void DeliverPlayFailed(const AdError& error);
  void DeliverInterstitialClosed();

  // ---- What the game did ----
  std::vector<ScriptedAdCall> Calls() const;
  // How many calls named `what` (for `format`, when given).
  int Count(const std::string& what, std::optional<AdFormat> format = std::nullopt) const;
  // The last call named `what` (for `format`, when given); nullopt when there was none.
  std::optional<ScriptedAdCall> Last(const std::string& what, std::optional<AdFormat> format = std::nullopt) const;
  void ClearCalls();

  std::string appId() const;
  std::string appKey() const;
  AdCustomData customData() const;
  std::string channel() const;
  std::string subChannel() const;
  bool debugLog() const;
  // The per-network settings attached to `placement` (empty when none).
  AdNetworkSettings networkSettings(const std::string& placement) const;
  // The layout of the last native view created.
  std::optional<NativeLayout> lastNativeLayout() const;
  World* viewHost() const;
  std::shared_ptr<RewardedVideoEvents> rewardedListener() const;
  std::shared_ptr<InterstitialEvents> interstitialListener() const;
  std::shared_ptr<BannerEvents> bannerListener() const;
  std::shared_ptr<NativeEvents> nativeListener() const;
  // The placement the game last used for `format`.
  std::string placement(AdFormat format) const;

  // ---- AdSdk ----
  void PrepareTools() override;
  void SetCustomData(const AdCustomData& data) override;
  void SetChannel(const std::string& channel) override;
  void SetSubChannel(const std::string& subChannel) override;
  void SetDebugLog(bool enabled) override;
  void RequestRegion(std::shared_ptr<AdLocationEvents> listener) override;
  GdprLevel ConsentLevel() const override;
  void ShowConsentDialog() override;
  void Initialize(const std::string& appId, const std::string& appKey, std::shared_ptr<AdInitEvents> listener) override;
  void SetViewHost(World* world) override;
  void SetRewardedVideoListener(std::shared_ptr<RewardedVideoEvents> listener) override;
  void SetInterstitialListener(std::shared_ptr<InterstitialEvents> listener) override;
  void SetBannerListener(std::shared_ptr<BannerEvents> listener) override;
  void SetNativeListener(std::shared_ptr<NativeEvents> listener) override;
  void Load(AdFormat format, const std::string& placement, const AdExtras& extras) override;
  bool IsReady(AdFormat format, const std::string& placement) override;
  std::string StatusText(AdFormat format, const std::string& placement) override;
  void Show(AdFormat format, const std::string& placement) override;
  void SetNetworkSettings(const std::string& placement, const AdNetworkSettings& settings) override;
  void ShowBanner(const std::string& placement, BannerPosition position) override;
  void ReshowBanner(const std::string& placement) override;
  void HideBanner(const std::string& placement) override;
  void RemoveBanner(const std::string& placement) override;
  std::shared_ptr<NativeAdView> CreateNativeAdView(const NativeLayout& layout) override;
  void RenderNative(const std::string& placement, std::shared_ptr<NativeAdView> view) override;

 private:
  void Record(ScriptedAdCall call);
  // Runs `event` on the SDK's thread and waits until it ran.
  void Deliver(std::function<void()> event);
  std::string PlacementOf(AdFormat format) const;

  mutable std::mutex mutex_;
  std::vector<ScriptedAdCall> calls_;
  std::map<AdFormat, bool> ready_;
  std::map<AdFormat, std::string> status_;
  std::map<AdFormat, std::string> placements_;
  std::map<std::string, AdNetworkSettings> networkSettings_;
  GdprLevel consent_ = GdprLevel::Unknown;
  std::string appId_, appKey_, channel_, subChannel_;
  AdCustomData customData_;
  bool debugLog_ = false;
  std::optional<NativeLayout> nativeLayout_;
  World* viewHost_ = nullptr;
  std::shared_ptr<AdInitEvents> initListener_;
  std::vector<std::shared_ptr<AdLocationEvents>> regionRequests_;
  std::shared_ptr<RewardedVideoEvents> rewarded_;
  std::shared_ptr<InterstitialEvents> interstitial_;
  std::shared_ptr<BannerEvents> banner_;
  std::shared_ptr<NativeEvents> native_;
  AdEventThread events_;  // last: stopped first, while the state above still exists
};

}  // namespace dg
