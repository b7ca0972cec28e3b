#pragma once
// The game's ad SDK made from the settings file: the simulated mediation network ([ads],
// [ads.simulated]), and the headless driver's "ads" lines connected to it. The program
// keeps the returned object alive for as long as the host points at it (declare it before
// the World, so the World goes first).
//
//   AdServices ads = MakeAdServices(settings);
//   ads.InstallInto(host);           // host.ads
//   hooks.ads = ads.DriverHooks();   // "ads fill on|off", "ads watch", "ads skip"
#include <memory>

#include "core/game_settings.h"
#include "diamondgrove/driver.h"
#include "platform/ads/simulated_ad_network.h"
#include "platform/host/host.h"
#include "platform/log/log.h"

namespace dg {

struct AdServices {
  std::unique_ptr<SimulatedAdNetwork> network;

  void InstallInto(Host& host) const { host.ads = network.get(); }

  // fill: every load from now on fills (on) or none does and loaded ads are gone (off);
  // watch: the rewarded video on screen plays to its end (reward and close follow);
  // skip: the full-screen ad on screen is closed (a video before its end pays nothing).
  DriverAds DriverHooks() const {
    SimulatedAdNetwork* n = network.get();
    DriverAds hooks;
    hooks.fill = [n](bool on) { n->SetFillOverride(on); };
    hooks.watch = [n] {
      if (!n->WatchToEnd()) log::Warning("ads watch: no rewarded video is playing");
    };
    hooks.skip = [n] {
      if (!n->CloseFullScreen()) log::Warning("ads skip: no full-screen ad is showing");
    };
    return hooks;
  }
};

// The simulated network's behaviour from [ads] and [ads.simulated].
inline SimulatedNetworkOptions SimulatedOptionsFrom(const Settings::Ads& ads) {
  auto format = [](const Settings::SimulatedFormat& f) {
    return SimulatedFormatOptions{f.fill_rate, f.latency_seconds};
  };
  SimulatedNetworkOptions o;
  o.rewarded = format(ads.simulated.rewarded);
  o.interstitial = format(ads.simulated.interstitial);
  o.banner = format(ads.simulated.banner);
  o.native = format(ads.simulated.native);
  o.videoSeconds = ads.simulated.video_seconds;
  o.rewardBeforeClose = ads.simulated.reward_before_close;
  o.region = ads.region;
  return o;
}

inline AdServices MakeAdServices(const Settings& settings) {
  return AdServices{std::make_unique<SimulatedAdNetwork>(SimulatedOptionsFrom(settings.ads))};
}

}  // namespace dg
