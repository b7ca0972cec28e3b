#pragma once
// The simulated mediation network: the game's ad SDK when no real ad network exists.
//
// - A load finishes after the format's latency and fills with the format's fill rate
//   (both from the options); a failed load says "no fill".
// - Events are delivered on the network's own thread, never the caller's.
// - A shown rewarded video plays for videoSeconds as a full-screen overlay with a
//   countdown and a close button: closed early it gives "closed" without "reward"; played
//   to the end it gives "play end", then "reward" and "closed" (the order of those two set
//   by rewardBeforeClose, since a game must survive either).
// - Interstitial and native ads are full-screen overlays with a close button; a shown
//   banner is a strip at the bottom (or top); the consent dialog appears when asked for.
// - The network's clock is the game's: the view (SetViewHost) advances it every frame by
//   the frame's duration, so latency and video length are game seconds and a headless run
//   or a test sees the same thing every time. Without a view, AdvanceTime does it.
//
// Initialisation checks the app id (14 lowercase hexadecimal digits) and key (32) and
// reports a failure naming what is wrong (never the key itself); loads are served either
// way, so a profile without ids still plays.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/ads/ad_event_thread.h"
#include "platform/ads/ad_sdk.h"
#include "platform/engine/game_object.h"
#include "platform/random/random_seeds.h"

namespace dg {

class SimulatedAdView;

// What the network shows right now, for the view that draws it.
struct SimulatedAdScreen {
  enum class FullScreen { None, RewardedVideo, Interstitial, Native };
  FullScreen fullScreen = FullScreen::None;
  std::string placement;   // of the full-screen ad
  double secondsLeft = 0;  // of a playing video
  double videoLength = 0;  // of a playing video, in seconds
  std::optional<NativeLayout> nativeLayout;
  bool bannerShown = false;  // a loaded banner is on screen
  BannerPosition bannerPosition = BannerPosition::Bottom;
  std::string bannerPlacement;
  bool consentDialog = false;
};

// How the simulated network behaves; the program fills these from its settings.
struct SimulatedFormatOptions {
  double fillRate = 1.0;        // share of loads that get an ad, 0..1
  double latencySeconds = 1.0;  // how long a load takes
};

struct SimulatedNetworkOptions {
  SimulatedFormatOptions rewarded, interstitial, banner, native;
  double videoSeconds = 15.0;     // length of a simulated video
  bool rewardBeforeClose = true;  // the reward event comes before the close event
  std::string region = "US";      // the region query's answer
};

class SimulatedAdNetwork final : public AdSdk {
 public:
  // `seed` drives the fill draws.
  explicit SimulatedAdNetwork(SimulatedNetworkOptions options, uint32_t seed = RandomSeeds::Next());
  ~SimulatedAdNetwork() override;

  // ---- The network's clock (main thread) ----
  // Moves the clock on by `seconds`; every event that falls due is delivered on the
  // network's thread before this returns (bounded: a stuck listener is logged, not waited
  // for). AdvanceTime(0) delivers what is due now. Answers how many deliveries ran.
  size_t AdvanceTime(double seconds);
  double now() const;
  // True while something waits on the clock: a load, a playing video, an event not yet
  // delivered. The view keeps the frame loop awake meanwhile.
  bool Busy();

  // ---- The player and the developer (main thread; the headless driver's "ads" lines) ----
  // true: every load from now on fills; false: none does, and ads already loaded (other
  // than a banner on screen) are gone; nullopt: the fill rates decide again.
  void SetFillOverride(std::optional<bool> fill);
  // Plays the showing video to its end now; false when no video plays.
  bool WatchToEnd();
  // Closes the full-screen ad now (a video before its end gives no reward); false when none.
  bool CloseFullScreen();
  // Clicks the full-screen ad or the banner (a "clicked" event); false when nothing shows.
  bool ClickAd();
  // The consent dialog's answer.
  void AnswerConsent(bool agree);
  SimulatedAdScreen screen() const;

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

  // Error codes of the simulated network.
  static constexpr int kNoFill = 204;
  static constexpr int kNotReady = 1001;
  static constexpr int kBusy = 1002;
  static constexpr int kBadAppId = 101;
  static constexpr int kBadAppKey = 102;

 private:
  friend class SimulatedAdView;
  using Deliveries = std::vector<std::function<void()>>;
  struct Slot {
    bool loading = false;
    bool ready = false;
  };
  struct Timed {
    double due;
    uint64_t order;
    std::function<void(Deliveries&)> apply;  // runs under mutex_
    uint64_t showId = 0;                     // the end of this show; dropped if it ends sooner
  };
  struct Showing {
    SimulatedAdScreen::FullScreen kind = SimulatedAdScreen::FullScreen::None;
    std::string placement;
    double endsAt = 0;
    uint64_t id = 0;
    std::optional<NativeLayout> layout;
  };

  // Under mutex_: runs `apply` once the clock reaches now + delay (at the next
  // AdvanceTime for a delay of 0).
  void ScheduleLocked(double delay, std::function<void(Deliveries&)> apply, uint64_t showId = 0);
  // Under mutex_: the showing ad is gone; its scheduled end is dropped.
  void EndShowingLocked();
  void FinishLoadLocked(AdFormat format, const std::string& placement, Deliveries& out);
  // The video of show `showId` played to its end; nothing when that show is over already.
  void FinishVideoLocked(uint64_t showId, Deliveries& out);
  const SimulatedFormatOptions& FormatOptions(AdFormat format) const;
  Slot& SlotLocked(AdFormat format, const std::string& placement);
  void Trace(const std::string& line) const;  // a debug log line when the SDK log is on
  void ViewGone(SimulatedAdView* view);

  const SimulatedNetworkOptions options_;
  mutable std::mutex mutex_;
  std::mt19937 random_;
  double now_ = 0;
  uint64_t nextOrder_ = 0;
  uint64_t nextShowId_ = 0;
  std::vector<Timed> timeline_;
  std::map<std::pair<AdFormat, std::string>, Slot> slots_;
  std::optional<bool> fillOverride_;
  Showing showing_;
  std::string bannerPlacement_;
  bool bannerWanted_ = false;
  BannerPosition bannerPosition_ = BannerPosition::Bottom;
  bool consentDialog_ = false;
  GdprLevel consent_ = GdprLevel::Unknown;
  std::atomic<bool> debugLog_{false};
  std::shared_ptr<RewardedVideoEvents> rewarded_;
  std::shared_ptr<InterstitialEvents> interstitial_;
  std::shared_ptr<BannerEvents> banner_;
  std::shared_ptr<NativeEvents> native_;

  // Main thread only.
  ObjectRef viewObject_;
  SimulatedAdView* view_ = nullptr;

  AdEventThread events_;  // last: stopped first, while the state above still exists
};

}  // namespace dg
