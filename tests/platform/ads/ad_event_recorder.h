#pragma once
// Listeners for every ad format that write each event as one line ("rewarded loaded p1")
// and note the thread it came on. Safe from any thread.
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/ads/ad_sdk.h"

namespace dg::testing {

class AdEventRecorder {
 public:
  AdEventRecorder();

  std::vector<std::string> Events() const;
  void Clear();
  // True when every event so far came on a thread other than the one that made this.
  bool AllOffCreatorThread() const;
  void Add(std::string line);

  // Registers the four format listeners with `sdk`.
  void Attach(AdSdk& sdk);

  std::shared_ptr<AdInitEvents> init;
  std::shared_ptr<AdLocationEvents> location;
  std::shared_ptr<RewardedVideoEvents> rewarded;
  std::shared_ptr<InterstitialEvents> interstitial;
  std::shared_ptr<BannerEvents> banner;
  std::shared_ptr<NativeEvents> native;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> events_;
  std::thread::id creator_ = std::this_thread::get_id();
  bool offThread_ = true;
};

}  // namespace dg::testing
