#pragma once
// The ad-mediation SDK as the game sees it: initialisation with the mediation app id and
// key, the region and consent dialog, and per format (rewarded video, interstitial, banner,
// native) a listener, load with extras, ready check, status text and show; per-network
// settings for rewarded videos; the banner's positioned show, re-show, hide and remove;
// native views built from a seven-element layout.
//
// Calls are made on the main thread (a listener may also call Load from its own event).
// Listener events may arrive on any thread — the simulated network delivers them on a
// thread of its own — so a listener hands game work to the main thread itself.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/ads/ad_listeners.h"

namespace dg {

class World;

enum class AdFormat { RewardedVideo, Interstitial, Banner, Native };
// "rewarded video", "interstitial", "banner", "native" (log lines).
const char* AdFormatName(AdFormat format);

// A size record for the banner and native load extras.
struct AdSize {
  int width = 0;
  int height = 0;
  bool inPixels = false;
  friend bool operator==(const AdSize&, const AdSize&) = default;
};

// A load extra: text, a whole number or a size record.
using AdExtraValue = std::variant<std::string, int64_t, AdSize>;
using AdExtras = std::map<std::string, AdExtraValue>;
// Per-network settings: network id as decimal text → JSON text of that network's settings,
// kept in insertion order.
using AdNetworkSettings = std::vector<std::pair<std::string, std::string>>;
// The custom-data map handed to the SDK before initialisation.
using AdCustomData = std::map<std::string, std::string>;

// The SDK's own extra keys and constants.
namespace ad_extra {
inline constexpr const char* kBannerSize = "banner_ad_size";                              // AdSize
inline constexpr const char* kInlineAdaptiveWidth = "inline_adaptive_width";              // int64_t
inline constexpr const char* kInlineAdaptiveOrientation = "inline_adaptive_orientation";  // int64_t
inline constexpr const char* kNativeAdSize = "native_ad_size";                            // AdSize
inline constexpr int64_t kOrientationCurrent = 0;
inline constexpr int64_t kOrientationPortrait = 1;
inline constexpr int64_t kOrientationLandscape = 2;
}  // namespace ad_extra

// The region code the SDK reports for a user in the European Union.
inline constexpr const char* kAdRegionEu = "EU";

enum class GdprLevel { Unknown, Personalized, NonPersonalized };

enum class BannerPosition { Top, Bottom };

// One element of a native ad's layout; positions and sizes in pixels, colours "#rrggbb"
// or "#aarrggbb".
struct NativeElement {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  std::string backgroundColor;
  std::string textColor;
  int textSize = 0;
  friend bool operator==(const NativeElement&, const NativeElement&) = default;
};

struct NativeLayout {
  NativeElement container, adLogo, appIcon, callToAction, description, mainImage, title;
  friend bool operator==(const NativeLayout&, const NativeLayout&) = default;
};

// A native ad view built from a layout; handed back to RenderNative.
struct NativeAdView {
  NativeLayout layout;
};

class AdSdk {
 public:
  virtual ~AdSdk() = default;

  // ---- Set-up (main thread, before Initialize) ----
  // Prepares the SDK's tool plug-ins. Harmless to repeat.
  virtual void PrepareTools() = 0;
  virtual void SetCustomData(const AdCustomData& data) = 0;
  virtual void SetChannel(const std::string& channel) = 0;
  virtual void SetSubChannel(const std::string& subChannel) = 0;
  // Switches the SDK's own debug log lines on or off.
  virtual void SetDebugLog(bool enabled) = 0;
  // Asks for the user's region; the answer comes later to `listener`, which the SDK keeps
  // alive until then.
  virtual void RequestRegion(std::shared_ptr<AdLocationEvents> listener) = 0;
  // The player's GDPR consent level as last decided (Unknown until decided).
  virtual GdprLevel ConsentLevel() const = 0;
  // Shows the consent dialog; the player's answer changes ConsentLevel.
  virtual void ShowConsentDialog() = 0;
  // Starts the SDK; the result comes to `listener`. Loads requested before the result are
  // kept and served once the SDK is up.
  virtual void Initialize(const std::string& appId, const std::string& appKey,
                          std::shared_ptr<AdInitEvents> listener) = 0;
  // The scene the SDK draws its full-screen ads, banner and dialogs into and whose frames
  // pace its work; nullptr detaches it. Main thread. A scripted SDK may ignore it.
  virtual void SetViewHost(World* world) = 0;

  // ---- Listeners: one per format; a new one replaces the old, nullptr removes it ----
  virtual void SetRewardedVideoListener(std::shared_ptr<RewardedVideoEvents> listener) = 0;
  virtual void SetInterstitialListener(std::shared_ptr<InterstitialEvents> listener) = 0;
  virtual void SetBannerListener(std::shared_ptr<BannerEvents> listener) = 0;
  virtual void SetNativeListener(std::shared_ptr<NativeEvents> listener) = 0;

  // ---- Every format ----
  // Starts loading an ad for `placement`; the result arrives as a loaded or load-failed
  // event. A load while one is running for the placement is logged and folded into it.
  virtual void Load(AdFormat format, const std::string& placement, const AdExtras& extras) = 0;
  // True when a loaded ad waits to be shown for `placement`.
  virtual bool IsReady(AdFormat format, const std::string& placement) = 0;
  // A short description of the placement's state, for log lines only.
  virtual std::string StatusText(AdFormat format, const std::string& placement) = 0;
  // Shows the ready rewarded video or interstitial of `placement`; with none ready the
  // listener is told "failed to show" (interstitial) or "play failed" (rewarded video).
  virtual void Show(AdFormat format, const std::string& placement) = 0;

  // ---- Rewarded video ----
  virtual void SetNetworkSettings(const std::string& placement, const AdNetworkSettings& settings) = 0;

  // ---- Banner ----
  // Shows the placement's banner at `position` once one is loaded (at once when it is).
  virtual void ShowBanner(const std::string& placement, BannerPosition position) = 0;
  // Shows it again at its last position.
  virtual void ReshowBanner(const std::string& placement) = 0;
  virtual void HideBanner(const std::string& placement) = 0;
  // Hides the banner and forgets the loaded one.
  virtual void RemoveBanner(const std::string& placement) = 0;

  // ---- Native ----
  virtual std::shared_ptr<NativeAdView> CreateNativeAdView(const NativeLayout& layout) = 0;
  // Shows the ready native ad of `placement` in `view`; nothing when none is ready.
  virtual void RenderNative(const std::string& placement, std::shared_ptr<NativeAdView> view) = 0;
};

}  // namespace dg
