#pragma once
// The SDK's listener interfaces. Every event may arrive on a thread other than the main
// thread (the SDK's own); a handler must not touch game state there — it hands that work
// to the main thread. Handlers may call the SDK. Every event names its placement.
#include <string>

namespace dg {

struct AdError {
  int code = 0;
  std::string message;
  friend bool operator==(const AdError&, const AdError&) = default;
};

class AdInitEvents {
 public:
  virtual ~AdInitEvents() = default;
  // The SDK is up: loads are served from now on.
  virtual void OnInitSuccess() = 0;
  // The SDK could not start; `error.message` says why.
  virtual void OnInitFailed(const AdError& error) = 0;
};

class AdLocationEvents {
 public:
  virtual ~AdLocationEvents() = default;
  // The user's region code ("US", kAdRegionEu …), once per request.
  virtual void OnRegion(const std::string& region) = 0;
};

class RewardedVideoEvents {
 public:
  virtual ~RewardedVideoEvents() = default;
  virtual void OnLoaded(const std::string& placement) = 0;
  virtual void OnLoadFailed(const std::string& placement, const AdError& error) = 0;
  virtual void OnPlayStart(const std::string& placement) = 0;
  virtual void OnPlayEnd(const std::string& placement) = 0;
  virtual void OnPlayFailed(const std::string& placement, const AdError& error) = 0;
  virtual void OnClicked(const std::string& placement) = 0;
  // The video went away; `rewarded` is the SDK's own opinion and decides nothing.
  virtual void OnClosed(const std::string& placement, bool rewarded) = 0;
  // The viewer earned the reward. May come before or after OnClosed.
  virtual void OnReward(const std::string& placement) = 0;
};

class InterstitialEvents {
 public:
  virtual ~InterstitialEvents() = default;
  virtual void OnLoaded(const std::string& placement) = 0;
  virtual void OnLoadFailed(const std::string& placement, const AdError& error) = 0;
  virtual void OnShow(const std::string& placement) = 0;
  virtual void OnShowFailed(const std::string& placement, const AdError& error) = 0;
  virtual void OnClicked(const std::string& placement) = 0;
  virtual void OnClosed(const std::string& placement) = 0;
  virtual void OnVideoStart(const std::string& placement) = 0;
  virtual void OnVideoEnd(const std::string& placement) = 0;
  virtual void OnVideoPlayFailed(const std::string& placement, const AdError& error) = 0;
};

class BannerEvents {
 public:
  virtual ~BannerEvents() = default;
  virtual void OnLoaded(const std::string& placement) = 0;
  virtual void OnLoadFailed(const std::string& placement, const AdError& error) = 0;
  virtual void OnAutoRefreshed(const std::string& placement) = 0;
  virtual void OnAutoRefreshFailed(const std::string& placement, const AdError& error) = 0;
  virtual void OnClicked(const std::string& placement) = 0;
  virtual void OnClosed(const std::string& placement) = 0;
  virtual void OnImpression(const std::string& placement) = 0;
  virtual void OnCloseButtonTapped(const std::string& placement) = 0;
};

class NativeEvents {
 public:
  virtual ~NativeEvents() = default;
  virtual void OnLoaded(const std::string& placement) = 0;
  virtual void OnLoadFailed(const std::string& placement, const AdError& error) = 0;
  virtual void OnImpression(const std::string& placement) = 0;
  virtual void OnClicked(const std::string& placement) = 0;
  virtual void OnVideoStart(const std::string& placement) = 0;
  virtual void OnVideoEnd(const std::string& placement) = 0;
  virtual void OnVideoProgress(const std::string& placement, int percent) = 0;
  virtual void OnCloseButtonClicked(const std::string& placement) = 0;
};

}  // namespace dg
