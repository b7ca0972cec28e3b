/*
 * Turns the ad SDK's events into log lines and, for some of them, into work on the ad service. A
 * callback logs at once on the thread that raised it, then hands a task without captures to
 * OnMainThread; the task looks the service up when it runs, so a service gone by then turns it
 * into nothing. A failed video or interstitial load leads to a reload, a closed interstitial to
 * the next load, and the banner's load results set one flag. A rewarded video reports closing and
 * reward separately: one clears the showing state, the other pays.
 */
#include "ads/mediation_ads_listeners.h"

#include "panels/panel_manager.h"
#include "platform/host/host.h"
#include "platform/log/log.h"
#include "services/play_statistics.h"

namespace dg {

namespace {

// Writes one info line in a fixed shape: Line("banner", "loaded", "home") logs "banner loaded,
// placement home". `format` is the ad format's name, put in as plain text, not a printf template.
void Line(const char* format, const char* event, const std::string& placement) {
  log::Info(std::string(format) + " " + event + ", placement " + placement);
}

// The same shape at warning level, with the SDK's error at the end: code 7 and message "no ad"
// give "banner load failed, placement home, code 7: no ad".
void Failure(const char* format, const char* event, const std::string& placement, const AdError& e) {
  log::Warning(std::string(format) + " " + event + ", placement " + placement + ", code " + std::to_string(e.code) +
               ": " + e.message);
}

}  // namespace

// ---------------------------------------------------------------- initialisation

void MediationAds::InitListener::OnInitSuccess() {
  log::Info("ad SDK initialised");
  OnMainThread([] {
    if (MediationAds* ads = Existing()) ads->loadBannerAd();
  });
}

void MediationAds::InitListener::OnInitFailed(const AdError& error) {
  // The SDK cannot know where its ids came from; the settings file can be mended.
  log::Warning("ad SDK initialisation failed, code " + std::to_string(error.code) + ": " + error.message +
               " (the ids are [ads] mediation_app_id and mediation_app_key)");
}

void MediationAds::GetLocationListener::OnRegion(const std::string& region) {
  log::Info("ad SDK region: " + region);
  // An exact comparison: for any other region the event ends with its log line and no consent
  // question.
  if (region != kAdRegionEu) return;
  OnMainThread([] {
    // The SDK pointer is tested as well as the service, because the next line dereferences it.
    if (!Existing() || !host().ads) return;
    AdSdk& sdk = *host().ads;
    // The consent level is read when the task runs, not when the region arrived, so an answer
    // given in between keeps the dialog away.
    if (sdk.ConsentLevel() == GdprLevel::Unknown) sdk.ShowConsentDialog();
  });
}

// ---------------------------------------------------------------- rewarded video

void MediationAds::RewardedVideoListener::OnLoaded(const std::string& p) { Line("rewarded video", "loaded", p); }

void MediationAds::RewardedVideoListener::OnLoadFailed(const std::string& p, const AdError& e) {
  Failure("rewarded video", "load failed", p, e);
  // The task captures nothing: `p` and `e` are references from the SDK's call and need not outlive
  // it. To use them in the task, capture copies.
  OnMainThread([] {
    if (MediationAds* ads = Existing()) ads->ReloadAfterFailure(AdFormat::RewardedVideo);
  });
}

void MediationAds::RewardedVideoListener::OnPlayStart(const std::string& p) {
  Line("rewarded video", "play started", p);
}
void MediationAds::RewardedVideoListener::OnPlayEnd(const std::string& p) { Line("rewarded video", "play ended", p); }
void MediationAds::RewardedVideoListener::OnClicked(const std::string& p) { Line("rewarded video", "clicked", p); }

void MediationAds::RewardedVideoListener::OnPlayFailed(const std::string& p, const AdError& e) {
  Failure("rewarded video", "play failed", p, e);
}

// `rewarded` goes to the log and nowhere else. Payment hangs on OnReward alone, and this event
// leaves the pending action untouched, so a close that arrives before the reward does not lose it.
void MediationAds::RewardedVideoListener::OnClosed(const std::string& p, bool rewarded) {
  log::Info(std::string("rewarded video closed, placement ") + p + ", reward flag " + (rewarded ? "true" : "false"));
  OnMainThread([] {
    MediationAds* ads = Existing();
    if (!ads) return;
    ads->videoShowing_ = false;
    if (PanelManager* ui = PanelManager::Instance()) ui->HideLoadingPanel();
  });
}

void MediationAds::RewardedVideoListener::OnReward(const std::string& p) {
  Line("rewarded video", "reward", p);
  OnMainThread([] {
    // This return comes before the pending action is taken, so without a service the action stays
    // stored.
    if (!Existing()) return;
    // Taken out before it runs: the action may itself ask for the next video, which
    // stores a new pending action that must survive.
    Action pay = std::move(RewardedVideoCallback_);
    // A move need not leave its source empty, so the slot is cleared by hand; a repeated reward
    // event then finds no action and neither counts nor pays.
    RewardedVideoCallback_ = nullptr;
    // Counted only when an action was pending, and before it runs, so the action already finds
    // this video in the statistics.
    if (pay) play_statistics::CountVideoWatched();
    if (pay) pay();
  });
}

// ---------------------------------------------------------------- interstitial

void MediationAds::InterstitalCallback::OnLoaded(const std::string& p) { Line("interstitial", "loaded", p); }

void MediationAds::InterstitalCallback::OnLoadFailed(const std::string& p, const AdError& e) {
  Failure("interstitial", "load failed", p, e);
  // Takes the same retry path as the rewarded video; the format argument tells ReloadAfterFailure
  // which ad to load again.
  OnMainThread([] {
    if (MediationAds* ads = Existing()) ads->ReloadAfterFailure(AdFormat::Interstitial);
  });
}

void MediationAds::InterstitalCallback::OnShow(const std::string& p) { Line("interstitial", "shown", p); }
void MediationAds::InterstitalCallback::OnClicked(const std::string& p) { Line("interstitial", "clicked", p); }
void MediationAds::InterstitalCallback::OnVideoStart(const std::string& p) { Line("interstitial", "video started", p); }
void MediationAds::InterstitalCallback::OnVideoEnd(const std::string& p) { Line("interstitial", "video ended", p); }

void MediationAds::InterstitalCallback::OnShowFailed(const std::string& p, const AdError& e) {
  Failure("interstitial", "failed to show", p, e);
}

void MediationAds::InterstitalCallback::OnVideoPlayFailed(const std::string& p, const AdError& e) {
  Failure("interstitial", "video failed to play", p, e);
}

void MediationAds::InterstitalCallback::OnClosed(const std::string& p) {
  Line("interstitial", "closed", p);
  // If this load fails in turn, OnLoadFailed above asks for the retry.
  OnMainThread([] {
    if (MediationAds* ads = Existing()) ads->loadInterstitialAd();
  });
}

// ---------------------------------------------------------------- banner

void MediationAds::BannerCallback::OnLoaded(const std::string& p) {
  Line("banner", "loaded", p);
  // Both load results write the flag from main-thread tasks, so SDK threads do not write the
  // service's field directly.
  OnMainThread([] {
    if (MediationAds* ads = Existing()) ads->_bLoadBannerSuccess = true;
  });
}

void MediationAds::BannerCallback::OnLoadFailed(const std::string& p, const AdError& e) {
  Failure("banner", "load failed", p, e);
  OnMainThread([] {
    if (MediationAds* ads = Existing()) ads->_bLoadBannerSuccess = false;
  });
}

void MediationAds::BannerCallback::OnAutoRefreshed(const std::string& p) { Line("banner", "refreshed", p); }
// A failed refresh does not touch _bLoadBannerSuccess, which keeps the value the last load result
// gave it.
void MediationAds::BannerCallback::OnAutoRefreshFailed(const std::string& p, const AdError& e) {
  Failure("banner", "refresh failed", p, e);
}
void MediationAds::BannerCallback::OnClicked(const std::string& p) { Line("banner", "clicked", p); }
void MediationAds::BannerCallback::OnClosed(const std::string& p) { Line("banner", "closed", p); }
void MediationAds::BannerCallback::OnImpression(const std::string& p) { Line("banner", "impression", p); }
void MediationAds::BannerCallback::OnCloseButtonTapped(const std::string& p) {
  Line("banner", "close button tapped", p);
}

// ---------------------------------------------------------------- native

void MediationAds::NativeAdListener::OnLoaded(const std::string& p) { Line("native", "loaded", p); }
// Unlike the video and the interstitial, a failed native load queues no reload.
void MediationAds::NativeAdListener::OnLoadFailed(const std::string& p, const AdError& e) {
  Failure("native", "load failed", p, e);
}
void MediationAds::NativeAdListener::OnImpression(const std::string& p) { Line("native", "impression", p); }
void MediationAds::NativeAdListener::OnClicked(const std::string& p) { Line("native", "clicked", p); }
void MediationAds::NativeAdListener::OnVideoStart(const std::string& p) { Line("native", "video started", p); }
void MediationAds::NativeAdListener::OnVideoEnd(const std::string& p) { Line("native", "video ended", p); }
// Logged at debug level, below the other native events, since one video can report its progress
// many times.
void MediationAds::NativeAdListener::OnVideoProgress(const std::string& p, int percent) {
  log::Debug("native video progress " + std::to_string(percent) + "%, placement " + p);
}
void MediationAds::NativeAdListener::OnCloseButtonClicked(const std::string& p) {
  Line("native", "close button clicked", p);
}

}  // namespace dg
