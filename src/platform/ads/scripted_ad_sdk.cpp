/*
 * Keeps the state a test sets up and the calls a game makes, and runs the game's listeners when
 * the test asks. Calls from the game store what they bring and add an entry through Record; a load
 * or a show has no outcome until the test calls a Deliver method. Those methods copy the listener
 * and the last placement under mutex_, release it, and then run the listener through Deliver on
 * the event thread. The mutex is not recursive, so a method must let go of it before calling
 * Record, PlacementOf or a listener getter.
 */
#include "platform/ads/scripted_ad_sdk.h"

#include <chrono>

#include "platform/log/log.h"

namespace dg {

namespace {
// How long Deliver waits before it logs and returns. The log message spells out the 10 s by hand,
// so change both together.
constexpr std::chrono::seconds kDeliveryLimit{10};
}

// ---------------------------------------------------------------- the test's controls

void ScriptedAdSdk::SetReady(AdFormat format, bool ready) {
  std::lock_guard lock(mutex_);
  ready_[format] = ready;
}

void ScriptedAdSdk::SetConsentLevel(GdprLevel level) {
  std::lock_guard lock(mutex_);
  consent_ = level;
}

void ScriptedAdSdk::SetStatusText(AdFormat format, std::string text) {
  std::lock_guard lock(mutex_);
  status_[format] = std::move(text);
}

// Must be called without mutex_ held: the listener may call back into this object from the event
// thread, and would block on the lock until the wait runs out. On a timeout the event is not
// cancelled, so it can still run after the caller has gone on. That is why events capture their
// data by value and not by reference.
void ScriptedAdSdk::Deliver(std::function<void()> event) {
  events_.Post(std::move(event));
  if (!events_.WaitIdle(kDeliveryLimit))
    log::Error("scripted ad SDK: an event did not finish within 10 s (a listener is stuck)");
}

void ScriptedAdSdk::DeliverInitSuccess() {
  // The lock covers just the copy of the pointer. The copy keeps the listener alive until the
  // event has run, even if the game registers another one meanwhile.
  auto l = [this] {
    std::lock_guard lock(mutex_);
    return initListener_;
  }();
  Deliver([l] {
    if (l) l->OnInitSuccess();
  });
}

void ScriptedAdSdk::DeliverInitFailed(const AdError& error) {
  auto l = [this] {
    std::lock_guard lock(mutex_);
    return initListener_;
  }();
  Deliver([l, error] {
    if (l) l->OnInitFailed(error);
  });
}

void ScriptedAdSdk::DeliverRegion(const std::string& region) {
  std::vector<std::shared_ptr<AdLocationEvents>> waiting;
  {
    std::lock_guard lock(mutex_);
    // Swapping empties the list, so a request is answered once. With two requests waiting, the
    // first DeliverRegion reaches both; a second one right after it reaches nobody until
    // RequestRegion is called again.
    waiting.swap(regionRequests_);
  }
  Deliver([waiting, region] {
    for (auto& l : waiting)
      if (l) l->OnRegion(region);
  });
}

// The listener and placement are picked when the test calls this, not when the event runs. A
// format without a listener still posts an event, which then does nothing. The ready flag is left
// alone: a test that wants IsReady to turn true must also call SetReady.
void ScriptedAdSdk::DeliverLoaded(AdFormat format) {
  std::string p = PlacementOf(format);
  switch (format) {
    case AdFormat::RewardedVideo:
      Deliver([l = rewardedListener(), p] {
        if (l) l->OnLoaded(p);
      });
      break;
    case AdFormat::Interstitial:
      Deliver([l = interstitialListener(), p] {
        if (l) l->OnLoaded(p);
      });
      break;
    case AdFormat::Banner:
      Deliver([l = bannerListener(), p] {
        if (l) l->OnLoaded(p);
      });
      break;
    case AdFormat::Native:
      Deliver([l = nativeListener(), p] {
        if (l) l->OnLoaded(p);
      });
      break;
  }
}

// Follows the same path as DeliverLoaded, with the error copied into the event. It does not touch
// the ready flag either.
void ScriptedAdSdk::DeliverLoadFailed(AdFormat format, const AdError& e) {
  std::string p = PlacementOf(format);
  switch (format) {
    case AdFormat::RewardedVideo:
      Deliver([l = rewardedListener(), p, e] {
        if (l) l->OnLoadFailed(p, e);
      });
      break;
    case AdFormat::Interstitial:
      Deliver([l = interstitialListener(), p, e] {
        if (l) l->OnLoadFailed(p, e);
      });
      break;
    case AdFormat::Banner:
      Deliver([l = bannerListener(), p, e] {
        if (l) l->OnLoadFailed(p, e);
      });
      break;
    case AdFormat::Native:
      Deliver([l = nativeListener(), p, e] {
        if (l) l->OnLoadFailed(p, e);
      });
      break;
  }
}

// The capture list is evaluated on the calling thread, and its two helpers each take and release
// mutex_ before Deliver starts.
void ScriptedAdSdk::DeliverReward() {
  Deliver([l = rewardedListener(), p = PlacementOf(AdFormat::RewardedVideo)] {
    if (l) l->OnReward(p);
  });
}

void ScriptedAdSdk::DeliverClosed(bool rewarded) {
  Deliver([l = rewardedListener(), p = PlacementOf(AdFormat::RewardedVideo), rewarded] {
    if (l) l->OnClosed(p, rewarded);
  });
}

// These are two separate events, and the second is posted after the wait for the first. The
// listener is looked up again in between, so one replaced during OnReward does not get the
// OnClosed.
void ScriptedAdSdk::CompleteVideo() {
  DeliverReward();
  DeliverClosed(true);
}

void ScriptedAdSdk::DeliverPlayStart() {
  Deliver([l = rewardedListener(), p = PlacementOf(AdFormat::RewardedVideo)] {
    if (l) l->OnPlayStart(p);
  });
}

void ScriptedAdSdk::DeliverPlayFailed(const AdError& e) {
  Deliver([l = rewardedListener(), p = PlacementOf(AdFormat::RewardedVideo), e] {
    if (l) l->OnPlayFailed(p, e);
  });
}

void ScriptedAdSdk::DeliverInterstitialClosed() {
  Deliver([l = interstitialListener(), p = PlacementOf(AdFormat::Interstitial)] {
    if (l) l->OnClosed(p);
  });
}

// ---------------------------------------------------------------- what the game did

void ScriptedAdSdk::Record(ScriptedAdCall call) {
  std::lock_guard lock(mutex_);
  // Remembers the placement that later events will carry. Any recorded call with a format and a
  // non-empty placement counts, queries too: Load for "a" followed by IsReady for "b" makes the
  // next event of that format carry "b". SetListener entries have an empty placement and so leave
  // the remembered one as it was. This has to come before the move below, which empties `call`.
  if (call.format && !call.placement.empty()) placements_[*call.format] = call.placement;
  calls_.push_back(std::move(call));
}

std::vector<ScriptedAdCall> ScriptedAdSdk::Calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

// Without a format, calls of any format match, including those recorded with none. With Load
// recorded for a banner and for a native ad, Count("Load") is 2 and Count("Load",
// AdFormat::Banner) is 1.
int ScriptedAdSdk::Count(const std::string& what, std::optional<AdFormat> format) const {
  std::lock_guard lock(mutex_);
  int n = 0;
  for (const auto& c : calls_)
    if (c.what == what && (!format || c.format == format)) ++n;
  return n;
}

std::optional<ScriptedAdCall> ScriptedAdSdk::Last(const std::string& what, std::optional<AdFormat> format) const {
  std::lock_guard lock(mutex_);
  // Walks from the newest entry back, so the first match is the latest call. It is returned as a
  // copy and stays valid after ClearCalls.
  for (auto it = calls_.rbegin(); it != calls_.rend(); ++it)
    if (it->what == what && (!format || it->format == format)) return *it;
  return std::nullopt;
}

// Forgets the calls but not the remembered placements, ready flags or listeners, so events can
// still be delivered afterwards.
void ScriptedAdSdk::ClearCalls() {
  std::lock_guard lock(mutex_);
  calls_.clear();
}

std::string ScriptedAdSdk::appId() const {
  std::lock_guard lock(mutex_);
  return appId_;
}
std::string ScriptedAdSdk::appKey() const {
  std::lock_guard lock(mutex_);
  return appKey_;
}
AdCustomData ScriptedAdSdk::customData() const {
  std::lock_guard lock(mutex_);
  return customData_;
}
std::string ScriptedAdSdk::channel() const {
  std::lock_guard lock(mutex_);
  return channel_;
}
std::string ScriptedAdSdk::subChannel() const {
  std::lock_guard lock(mutex_);
  return subChannel_;
}
bool ScriptedAdSdk::debugLog() const {
  std::lock_guard lock(mutex_);
  return debugLog_;
}
std::optional<NativeLayout> ScriptedAdSdk::lastNativeLayout() const {
  std::lock_guard lock(mutex_);
  return nativeLayout_;
}
World* ScriptedAdSdk::viewHost() const {
  std::lock_guard lock(mutex_);
  return viewHost_;
}

AdNetworkSettings ScriptedAdSdk::networkSettings(const std::string& placement) const {
  std::lock_guard lock(mutex_);
  auto it = networkSettings_.find(placement);
  return it == networkSettings_.end() ? AdNetworkSettings{} : it->second;
}

// Hands out shared ownership, so the caller can use the listener after the lock is released.
std::shared_ptr<RewardedVideoEvents> ScriptedAdSdk::rewardedListener() const {
  std::lock_guard lock(mutex_);
  return rewarded_;
}
std::shared_ptr<InterstitialEvents> ScriptedAdSdk::interstitialListener() const {
  std::lock_guard lock(mutex_);
  return interstitial_;
}
std::shared_ptr<BannerEvents> ScriptedAdSdk::bannerListener() const {
  std::lock_guard lock(mutex_);
  return banner_;
}
std::shared_ptr<NativeEvents> ScriptedAdSdk::nativeListener() const {
  std::lock_guard lock(mutex_);
  return native_;
}

std::string ScriptedAdSdk::placement(AdFormat format) const { return PlacementOf(format); }

std::string ScriptedAdSdk::PlacementOf(AdFormat format) const {
  std::lock_guard lock(mutex_);
  auto it = placements_.find(format);
  // A format not yet used gives an empty string, and events delivered then carry that empty
  // placement.
  return it == placements_.end() ? std::string() : it->second;
}

// ---------------------------------------------------------------- AdSdk

void ScriptedAdSdk::PrepareTools() { Record({"PrepareTools", {}, {}, {}, {}}); }

// The inner scope ends the lock before Record takes the same mutex; without it the call would
// deadlock. The setters below follow the same pattern.
void ScriptedAdSdk::SetCustomData(const AdCustomData& data) {
  {
    std::lock_guard lock(mutex_);
    customData_ = data;
  }
  Record({"SetCustomData", {}, {}, {}, {}});
}

void ScriptedAdSdk::SetChannel(const std::string& channel) {
  {
    std::lock_guard lock(mutex_);
    channel_ = channel;
  }
  Record({"SetChannel", {}, {}, {}, {}});
}

void ScriptedAdSdk::SetSubChannel(const std::string& subChannel) {
  {
    std::lock_guard lock(mutex_);
    subChannel_ = subChannel;
  }
  Record({"SetSubChannel", {}, {}, {}, {}});
}

void ScriptedAdSdk::SetDebugLog(bool enabled) {
  {
    std::lock_guard lock(mutex_);
    debugLog_ = enabled;
  }
  Record({"SetDebugLog", {}, {}, {}, {}});
}

// Requests pile up here until DeliverRegion takes them. A null listener is stored too and skipped
// at delivery.
void ScriptedAdSdk::RequestRegion(std::shared_ptr<AdLocationEvents> listener) {
  {
    std::lock_guard lock(mutex_);
    regionRequests_.push_back(std::move(listener));
  }
  Record({"RequestRegion", {}, {}, {}, {}});
}

GdprLevel ScriptedAdSdk::ConsentLevel() const {
  std::lock_guard lock(mutex_);
  return consent_;
}

void ScriptedAdSdk::ShowConsentDialog() { Record({"ShowConsentDialog", {}, {}, {}, {}}); }

// Neither id is checked, and no result follows by itself: the test picks one with
// DeliverInitSuccess or DeliverInitFailed. A second call replaces the first listener.
void ScriptedAdSdk::Initialize(const std::string& appId, const std::string& appKey,
                               std::shared_ptr<AdInitEvents> listener) {
  {
    std::lock_guard lock(mutex_);
    appId_ = appId;
    appKey_ = appKey;
    initListener_ = std::move(listener);
  }
  Record({"Initialize", {}, {}, {}, {}});
}

void ScriptedAdSdk::SetViewHost(World* world) {
  {
    std::lock_guard lock(mutex_);
    viewHost_ = world;
  }
  Record({"SetViewHost", {}, {}, {}, {}});
}

void ScriptedAdSdk::SetRewardedVideoListener(std::shared_ptr<RewardedVideoEvents> listener) {
  {
    std::lock_guard lock(mutex_);
    rewarded_ = std::move(listener);
  }
  Record({"SetListener", AdFormat::RewardedVideo, {}, {}, {}});
}

void ScriptedAdSdk::SetInterstitialListener(std::shared_ptr<InterstitialEvents> listener) {
  {
    std::lock_guard lock(mutex_);
    interstitial_ = std::move(listener);
  }
  Record({"SetListener", AdFormat::Interstitial, {}, {}, {}});
}

void ScriptedAdSdk::SetBannerListener(std::shared_ptr<BannerEvents> listener) {
  {
    std::lock_guard lock(mutex_);
    banner_ = std::move(listener);
  }
  Record({"SetListener", AdFormat::Banner, {}, {}, {}});
}

void ScriptedAdSdk::SetNativeListener(std::shared_ptr<NativeEvents> listener) {
  {
    std::lock_guard lock(mutex_);
    native_ = std::move(listener);
  }
  Record({"SetListener", AdFormat::Native, {}, {}, {}});
}

void ScriptedAdSdk::Load(AdFormat format, const std::string& placement, const AdExtras& extras) {
  Record({"Load", format, placement, extras, {}});
}

// The query is itself recorded, so polling adds to Calls(). The placement does not affect the
// answer, and a format that was never set is not ready.
bool ScriptedAdSdk::IsReady(AdFormat format, const std::string& placement) {
  Record({"IsReady", format, placement, {}, {}});
  std::lock_guard lock(mutex_);
  auto it = ready_.find(format);
  return it != ready_.end() && it->second;
}

std::string ScriptedAdSdk::StatusText(AdFormat format, const std::string& placement) {
  Record({"StatusText", format, placement, {}, {}});
  std::lock_guard lock(mutex_);
  auto it = status_.find(format);
  // Without a text from SetStatusText the answer is built from the format's name.
  return it != status_.end() ? it->second : std::string("scripted: ") + AdFormatName(format);
}

void ScriptedAdSdk::Show(AdFormat format, const std::string& placement) {
  Record({"Show", format, placement, {}, {}});
  std::lock_guard lock(mutex_);
  // Cleared for whatever format is passed, whether or not an ad was ready. No event is sent.
  ready_[format] = false;  // a shown ad is used up
}

void ScriptedAdSdk::SetNetworkSettings(const std::string& placement, const AdNetworkSettings& settings) {
  {
    std::lock_guard lock(mutex_);
    networkSettings_[placement] = settings;
  }
  // The call has no format of its own and is filed under rewarded video, so its placement also
  // becomes the one that rewarded events carry.
  Record({"SetNetworkSettings", AdFormat::RewardedVideo, placement, {}, {}});
}

// The one call that records a position, which a test can read from the entry's `position`.
void ScriptedAdSdk::ShowBanner(const std::string& placement, BannerPosition position) {
  Record({"ShowBanner", AdFormat::Banner, placement, {}, position});
}

void ScriptedAdSdk::ReshowBanner(const std::string& placement) {
  Record({"ReshowBanner", AdFormat::Banner, placement, {}, {}});
}

void ScriptedAdSdk::HideBanner(const std::string& placement) {
  Record({"HideBanner", AdFormat::Banner, placement, {}, {}});
}

void ScriptedAdSdk::RemoveBanner(const std::string& placement) {
  Record({"RemoveBanner", AdFormat::Banner, placement, {}, {}});
}

std::shared_ptr<NativeAdView> ScriptedAdSdk::CreateNativeAdView(const NativeLayout& layout) {
  {
    std::lock_guard lock(mutex_);
    nativeLayout_ = layout;
  }
  Record({"CreateNativeAdView", AdFormat::Native, {}, {}, {}});
  // Each call makes a new view holding its own copy of the layout.
  return std::make_shared<NativeAdView>(NativeAdView{layout});
}

// The view is ignored; just the placement is recorded.
void ScriptedAdSdk::RenderNative(const std::string& placement, std::shared_ptr<NativeAdView>) {
  Record({"RenderNative", AdFormat::Native, placement, {}, {}});
}

}  // namespace dg
