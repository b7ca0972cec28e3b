/*
 * Turns ad SDK callbacks into plain text lines, so a test can compare a whole run of events with
 * one ordered list. Each listener struct holds a bare pointer back to the recorder and forwards
 * its callbacks to Add, which appends under the mutex and checks the calling thread. Events and
 * Clear take the same mutex, so a test may read while an SDK thread writes. The listeners do not
 * keep the recorder alive: it has to outlive whatever SDK may still call them. Tests match the
 * lines word for word, so changing a text here breaks their expectations.
 */
#include "platform/ads/ad_event_recorder.h"

namespace dg::testing {

namespace {

// The leading space lets callers append this straight after a placement or a fixed text: code 3
// with "timeout" for placement rv gives "rewarded load failed rv 3 timeout".
std::string Err(const AdError& e) { return " " + std::to_string(e.code) + " " + e.message; }

struct Init final : AdInitEvents {
  AdEventRecorder* r;
  explicit Init(AdEventRecorder* rec) : r(rec) {}
  void OnInitSuccess() override { r->Add("init success"); }
  void OnInitFailed(const AdError& e) override { r->Add("init failed" + Err(e)); }
};

struct Location final : AdLocationEvents {
  AdEventRecorder* r;
  explicit Location(AdEventRecorder* rec) : r(rec) {}
  void OnRegion(const std::string& region) override { r->Add("region " + region); }
};

struct Rewarded final : RewardedVideoEvents {
  AdEventRecorder* r;
  explicit Rewarded(AdEventRecorder* rec) : r(rec) {}
  void OnLoaded(const std::string& p) override { r->Add("rewarded loaded " + p); }
  void OnLoadFailed(const std::string& p, const AdError& e) override { r->Add("rewarded load failed " + p + Err(e)); }
  void OnPlayStart(const std::string& p) override { r->Add("rewarded play start " + p); }
  void OnPlayEnd(const std::string& p) override { r->Add("rewarded play end " + p); }
  void OnPlayFailed(const std::string& p, const AdError& e) override { r->Add("rewarded play failed " + p + Err(e)); }
  void OnClicked(const std::string& p) override { r->Add("rewarded clicked " + p); }
  // A close and a reward are separate events whose order can vary, so the flag goes into the close
  // line and OnReward is recorded on its own.
  void OnClosed(const std::string& p, bool rewarded) override {
    r->Add("rewarded closed " + p + (rewarded ? " rewarded" : " unrewarded"));
  }
  void OnReward(const std::string& p) override { r->Add("rewarded reward " + p); }
};

struct Interstitial final : InterstitialEvents {
  AdEventRecorder* r;
  explicit Interstitial(AdEventRecorder* rec) : r(rec) {}
  void OnLoaded(const std::string& p) override { r->Add("interstitial loaded " + p); }
  void OnLoadFailed(const std::string& p, const AdError& e) override {
    r->Add("interstitial load failed " + p + Err(e));
  }
  void OnShow(const std::string& p) override { r->Add("interstitial show " + p); }
  void OnShowFailed(const std::string& p, const AdError& e) override {
    r->Add("interstitial show failed " + p + Err(e));
  }
  void OnClicked(const std::string& p) override { r->Add("interstitial clicked " + p); }
  void OnClosed(const std::string& p) override { r->Add("interstitial closed " + p); }
  void OnVideoStart(const std::string& p) override { r->Add("interstitial video start " + p); }
  void OnVideoEnd(const std::string& p) override { r->Add("interstitial video end " + p); }
  void OnVideoPlayFailed(const std::string& p, const AdError& e) override {
    r->Add("interstitial video failed " + p + Err(e));
  }
};

struct Banner final : BannerEvents {
  AdEventRecorder* r;
  explicit Banner(AdEventRecorder* rec) : r(rec) {}
  void OnLoaded(const std::string& p) override { r->Add("banner loaded " + p); }
  void OnLoadFailed(const std::string& p, const AdError& e) override { r->Add("banner load failed " + p + Err(e)); }
  void OnAutoRefreshed(const std::string& p) override { r->Add("banner refreshed " + p); }
  void OnAutoRefreshFailed(const std::string& p, const AdError& e) override {
    r->Add("banner refresh failed " + p + Err(e));
  }
  void OnClicked(const std::string& p) override { r->Add("banner clicked " + p); }
  void OnClosed(const std::string& p) override { r->Add("banner closed " + p); }
  void OnImpression(const std::string& p) override { r->Add("banner impression " + p); }
  void OnCloseButtonTapped(const std::string& p) override { r->Add("banner close tapped " + p); }
};

struct Native final : NativeEvents {
  AdEventRecorder* r;
  explicit Native(AdEventRecorder* rec) : r(rec) {}
  void OnLoaded(const std::string& p) override { r->Add("native loaded " + p); }
  void OnLoadFailed(const std::string& p, const AdError& e) override { r->Add("native load failed " + p + Err(e)); }
  void OnImpression(const std::string& p) override { r->Add("native impression " + p); }
  void OnClicked(const std::string& p) override { r->Add("native clicked " + p); }
  void OnVideoStart(const std::string& p) override { r->Add("native video start " + p); }
  void OnVideoEnd(const std::string& p) override { r->Add("native video end " + p); }
  void OnVideoProgress(const std::string& p, int percent) override {
    r->Add("native progress " + p + " " + std::to_string(percent));
  }
  void OnCloseButtonClicked(const std::string& p) override { r->Add("native close " + p); }
};

}  // namespace

// The listeners are built before mutex_ and events_, which the class declares after them. They may
// therefore only store the pointer while being constructed; calling Add from one of their
// constructors would use members that do not exist yet. creator_ is the thread that runs this
// constructor.
AdEventRecorder::AdEventRecorder()
    : init(std::make_shared<Init>(this)),
      location(std::make_shared<Location>(this)),
      rewarded(std::make_shared<Rewarded>(this)),
      interstitial(std::make_shared<Interstitial>(this)),
      banner(std::make_shared<Banner>(this)),
      native(std::make_shared<Native>(this)) {}

void AdEventRecorder::Add(std::string line) {
  std::lock_guard lock(mutex_);
  // offThread_ starts true and can only go to false, so a single event on the creator's thread
  // settles it.
  if (std::this_thread::get_id() == creator_) offThread_ = false;
  events_.push_back(std::move(line));
}

// Returns a copy made under the lock, so the caller can go through it while further events arrive.
std::vector<std::string> AdEventRecorder::Events() const {
  std::lock_guard lock(mutex_);
  return events_;
}

// Drops the lines but keeps offThread_, so AllOffCreatorThread still answers for events recorded
// before the clear.
void AdEventRecorder::Clear() {
  std::lock_guard lock(mutex_);
  events_.clear();
}

// This is also true while nothing has been recorded, so a test should check the events as well.
bool AdEventRecorder::AllOffCreatorThread() const {
  std::lock_guard lock(mutex_);
  return offThread_;
}

// init and location are left out: the tests pass those to Initialize and RequestRegion, with the
// call they belong to.
void AdEventRecorder::Attach(AdSdk& sdk) {
  sdk.SetRewardedVideoListener(rewarded);
  sdk.SetInterstitialListener(interstitial);
  sdk.SetBannerListener(banner);
  sdk.SetNativeListener(native);
}

}  // namespace dg::testing
