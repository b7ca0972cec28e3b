#pragma once
// The ad service's listeners, one per SDK concern. They hold no state: each event writes
// one log line naming the event and the placement (failures add the SDK's code and
// message) and hands any game work to the main thread, where it reaches the ad service
// through MediationAds::Existing(). Events may arrive on any thread.
#include "ads/mediation_ads.h"
#include "platform/ads/ad_listeners.h"

namespace dg {

class MediationAds::InitListener final : public AdInitEvents {
 public:
  // Success loads the banner once more; failure is only logged.
  void OnInitSuccess() override;
  void OnInitFailed(const AdError& error) override;
};

class MediationAds::GetLocationListener final : public AdLocationEvents {
 public:
  // In the EU with consent undecided, the SDK's consent dialog is shown.
  void OnRegion(const std::string& region) override;
};

class MediationAds::RewardedVideoListener final : public RewardedVideoEvents {
 public:
  void OnLoaded(const std::string& placement) override;
  // Loads again 8 seconds later (game time), unless a reload already waits.
  void OnLoadFailed(const std::string& placement, const AdError& error) override;
  void OnPlayStart(const std::string& placement) override;
  void OnPlayEnd(const std::string& placement) override;
  void OnPlayFailed(const std::string& placement, const AdError& error) override;
  void OnClicked(const std::string& placement) override;
  // The video is gone: no video shows any more and the ad-wait overlay stops. Pays nothing.
  void OnClosed(const std::string& placement, bool rewarded) override;
  // Pays the pending reward action once, on the main thread, in a later frame.
  void OnReward(const std::string& placement) override;
};

class MediationAds::InterstitialCallback final : public InterstitialEvents {
 public:
  void OnLoaded(const std::string& placement) override;
  // Loads again 8 seconds later (game time), unless a reload already waits.
  void OnLoadFailed(const std::string& placement, const AdError& error) override;
  void OnShow(const std::string& placement) override;
  void OnShowFailed(const std::string& placement, const AdError& error) override;
  void OnClicked(const std::string& placement) override;
  // Loads the next interstitial.
  void OnClosed(const std::string& placement) override;
  void OnVideoStart(const std::string& placement) override;
  void OnVideoEnd(const std::string& placement) override;
  void OnVideoPlayFailed(const std::string& placement, const AdError& error) override;
};

class MediationAds::BannerCallback final : public BannerEvents {
 public:
  // Marks the banner loaded, so the next showBannerAd shows it again where it was.
  void OnLoaded(const std::string& placement) override;
  // Marks it not loaded, so the next showBannerAd asks for a positioned show.
  void OnLoadFailed(const std::string& placement, const AdError& error) override;
  void OnAutoRefreshed(const std::string& placement) override;
  void OnAutoRefreshFailed(const std::string& placement, const AdError& error) override;
  void OnClicked(const std::string& placement) override;
  void OnClosed(const std::string& placement) override;
  void OnImpression(const std::string& placement) override;
  void OnCloseButtonTapped(const std::string& placement) override;
};

class MediationAds::NativeAdListener final : public NativeEvents {
 public:
  void OnLoaded(const std::string& placement) override;
  void OnLoadFailed(const std::string& placement, const AdError& error) override;
  void OnImpression(const std::string& placement) override;
  void OnClicked(const std::string& placement) override;
  void OnVideoStart(const std::string& placement) override;
  void OnVideoEnd(const std::string& placement) override;
  void OnVideoProgress(const std::string& placement, int percent) override;
  void OnCloseButtonClicked(const std::string& placement) override;
};

}  // namespace dg
