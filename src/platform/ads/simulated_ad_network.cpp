/*
 * Plays the part of an ad network on a clock that moves when AdvanceTime is called. Calls from the
 * game change state under mutex_ and put entries on timeline_; AdvanceTime applies the due ones in
 * time order, gathers the listener calls they produce, and posts these to the event thread after
 * releasing the lock. Loaded ads sit in slots keyed by format and placement, showing_ holds the
 * one ad that takes the screen, and the banner is tracked apart from it. The player's actions
 * schedule an entry with no delay and call AdvanceTime(0) to run it. Methods ending in Locked
 * expect mutex_ to be held.
 */
#include "platform/ads/simulated_ad_network.h"

#include <algorithm>
#include <cmath>

#include "platform/ads/simulated_ad_view.h"
#include "platform/engine/world.h"
#include "platform/log/log.h"

namespace dg {

namespace {

// How long AdvanceTime waits for the listeners. The log message there names the 2 s by hand, so
// change both together.
constexpr std::chrono::seconds kDeliveryLimit{2};

// Capital letters fail the check, so "AB" is refused where "ab" passes.
bool IsLowerHex(const std::string& s, size_t length) {
  if (s.size() != length) return false;
  return std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Why an id is not `length` lowercase hexadecimal digits (the value itself is not shown).
std::string HexProblem(const char* what, const std::string& s, size_t length) {
  // Only the length is reported, so the id does not end up in a log. Three characters for an app
  // id give "must be 14 ... got 3 characters"; the last part is added when the length is right and
  // a character is wrong.
  return std::string("mediation ") + what + " must be " + std::to_string(length) +
         " lowercase hexadecimal digits, got " + std::to_string(s.size()) + " characters" +
         (s.size() == length ? " with others than 0-9 and a-f" : "");
}

// The delivery of a finished load to a listener that has nothing else to hear about it.
template <class Listener>
std::function<void()> LoadOutcome(std::shared_ptr<Listener> l, const std::string& placement, bool fills,
                                  const AdError& noFill) {
  // Captured by value, since this runs later on the event thread, when the caller's arguments are
  // gone.
  return [l = std::move(l), placement, fills, noFill] {
    if (!l) return;
    if (fills) l->OnLoaded(placement);
    else l->OnLoadFailed(placement, noFill);
  };
}

}  // namespace

// The seed fixes the sequence of fill draws, so the same loads finishing in the same order give
// the same results.
SimulatedAdNetwork::SimulatedAdNetwork(SimulatedNetworkOptions options, uint32_t seed)
    : options_(std::move(options)), random_(seed) {}

SimulatedAdNetwork::~SimulatedAdNetwork() {
  if (GameObject* o = viewObject_.get()) {
    // The view was created with a pointer to this network, so it is detached before its object is
    // given up for destruction.
    if (view_) view_->Detach();
    o->world().Destroy(o);
  }
}

// ---------------------------------------------------------------- the clock

void SimulatedAdNetwork::ScheduleLocked(double delay, std::function<void(Deliveries&)> apply, uint64_t showId) {
  // A negative delay counts as zero. The rising order number settles ties, so entries due at the
  // same moment run in the order they were scheduled. A non-zero showId ties the entry to one
  // showing, which lets EndShowingLocked remove it.
  timeline_.push_back({now_ + std::max(0.0, delay), nextOrder_++, std::move(apply), showId});
}

void SimulatedAdNetwork::EndShowingLocked() {
  const uint64_t id = showing_.id;
  // Drops what the ended ad still had planned, such as the timed end of a video closed early.
  // Entries with id 0 belong to no showing and stay, so a start event scheduled just before the
  // close is still delivered.
  std::erase_if(timeline_, [id](const Timed& t) { return t.showId != 0 && t.showId == id; });
  showing_ = {};
}

// Returns the number of deliveries, not of listener calls: the end of a rewarded video counts as
// one although it makes three calls. Must be called without mutex_ held.
size_t SimulatedAdNetwork::AdvanceTime(double seconds) {
  Deliveries deliveries;
  {
    std::lock_guard lock(mutex_);
    // Zero or a negative value leaves the clock alone, but entries already due still run. The
    // player's actions rely on this.
    if (seconds > 0) now_ += seconds;
    // An entry may schedule another that is already due; take them in time order.
    for (;;) {
      auto next = std::min_element(timeline_.begin(), timeline_.end(), [](const Timed& a, const Timed& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
      });
      // The small tolerance absorbs rounding: ten steps of 0.1 add up to slightly less than 1.0,
      // and an entry due at 1.0 must still run on the tenth.
      if (next == timeline_.end() || next->due > now_ + 1e-9) break;
      // The function is moved out and its entry erased before it runs, because it may add to
      // timeline_ or erase from it, which would invalidate `next`.
      auto apply = std::move(next->apply);
      timeline_.erase(next);
      apply(deliveries);
    }
  }
  if (deliveries.empty()) return 0;
  const size_t count = deliveries.size();
  // Posted after the lock is released, so that a listener can call Load, Show and the like, which
  // take mutex_.
  for (auto& d : deliveries) events_.Post(std::move(d));
  // A listener may itself end up here, for example through CloseFullScreen. On the event thread,
  // waiting for the queue to run empty would mean waiting for itself, so the wait is skipped and
  // the new events run later.
  if (!events_.OnThread() && !events_.WaitIdle(kDeliveryLimit))
    log::Error("simulated ad network: a listener did not return within 2 s; events continue in the background");
  return count;
}

double SimulatedAdNetwork::now() const {
  std::lock_guard lock(mutex_);
  return now_;
}

// An interstitial or native ad on screen does not count as busy by itself, because it stays until
// the player closes it, however far the clock moves.
bool SimulatedAdNetwork::Busy() {
  {
    std::lock_guard lock(mutex_);
    if (!timeline_.empty() || showing_.kind == SimulatedAdScreen::FullScreen::RewardedVideo) return true;
  }
  return events_.Pending();
}

// ---------------------------------------------------------------- loads

const SimulatedFormatOptions& SimulatedAdNetwork::FormatOptions(AdFormat format) const {
  switch (format) {
    case AdFormat::RewardedVideo: return options_.rewarded;
    case AdFormat::Interstitial: return options_.interstitial;
    case AdFormat::Banner: return options_.banner;
    case AdFormat::Native: return options_.native;
  }
  // Reached for a value outside the four formats, which gets the rewarded options.
  return options_.rewarded;
}

// Looking up an unknown pair creates an empty slot, so even a query such as IsReady adds one.
SimulatedAdNetwork::Slot& SimulatedAdNetwork::SlotLocked(AdFormat format, const std::string& placement) {
  return slots_[{format, placement}];
}

void SimulatedAdNetwork::Load(AdFormat format, const std::string& placement, const AdExtras&) {
  std::lock_guard lock(mutex_);
  Slot& slot = SlotLocked(format, placement);
  // One load runs per slot. A second request before the first finishes schedules nothing, so the
  // listener hears one outcome for both.
  if (slot.loading) {
    Trace(std::string("simulated ad network: ") + AdFormatName(format) + " " + placement +
          " is already loading; the request joins it");
    return;
  }
  slot.loading = true;
  Trace(std::string("simulated ad network: loading ") + AdFormatName(format) + " " + placement);
  // With the clock at 5 and a latency of 2, the load finishes at 7. The fill is decided then and
  // not now, so a change of the override in between counts.
  ScheduleLocked(FormatOptions(format).latencySeconds,
                 [this, format, placement](Deliveries& out) { FinishLoadLocked(format, placement, out); });
}

void SimulatedAdNetwork::FinishLoadLocked(AdFormat format, const std::string& placement, Deliveries& out) {
  Slot& slot = SlotLocked(format, placement);
  slot.loading = false;
  // Loading again over a ready ad therefore reports success without using up a random draw.
  bool fills = slot.ready;  // an ad already loaded stays
  if (!fills) {
    if (fillOverride_) {
      fills = *fillOverride_;
    } else {
      // The draw lies from 0 up to but not including 1, so a rate of 0 never fills and a rate of 1
      // always does. At 0.7, a draw of 0.65 fills and one of 0.7 does not.
      double rate = std::clamp(FormatOptions(format).fillRate, 0.0, 1.0);
      fills = std::uniform_real_distribution<double>(0.0, 1.0)(random_) < rate;
    }
  }
  slot.ready = fills;
  Trace(std::string("simulated ad network: ") + AdFormatName(format) + " " + placement +
        (fills ? " loaded" : " no fill"));
  const AdError noFill{kNoFill, "no fill"};
  switch (format) {
    case AdFormat::RewardedVideo: out.push_back(LoadOutcome(rewarded_, placement, fills, noFill)); break;
    case AdFormat::Interstitial: out.push_back(LoadOutcome(interstitial_, placement, fills, noFill)); break;
    case AdFormat::Banner: {
      // Settled here under the lock, as the delivery runs without it. A banner asked for before it
      // was loaded appears now, so its impression follows the load event.
      bool onScreen = fills && bannerWanted_ && bannerPlacement_ == placement;
      out.push_back([l = banner_, placement, fills, noFill, onScreen] {
        if (!l) return;
        if (!fills) {
          l->OnLoadFailed(placement, noFill);
          return;
        }
        l->OnLoaded(placement);
        if (onScreen) l->OnImpression(placement);
      });
      break;
    }
    case AdFormat::Native: out.push_back(LoadOutcome(native_, placement, fills, noFill)); break;
  }
}

bool SimulatedAdNetwork::IsReady(AdFormat format, const std::string& placement) {
  std::lock_guard lock(mutex_);
  return SlotLocked(format, placement).ready;
}

std::string SimulatedAdNetwork::StatusText(AdFormat format, const std::string& placement) {
  std::lock_guard lock(mutex_);
  const Slot& slot = SlotLocked(format, placement);
  // Ready comes first, so a slot that is loading again over a ready ad still reads "ready".
  std::string state = slot.ready ? "ready" : (slot.loading ? "loading" : "no ad loaded");
  return std::string(AdFormatName(format)) + " " + placement + ": " + state;
}

void SimulatedAdNetwork::SetFillOverride(std::optional<bool> fill) {
  std::lock_guard lock(mutex_);
  fillOverride_ = fill;
  // Switching the fill off also takes away ads already loaded, so the game sees none ready at
  // once. Loaded banners stay, and a load still under way will end as no fill unless its slot is a
  // ready banner.
  if (fill && !*fill)
    for (auto& [key, slot] : slots_)
      if (key.first != AdFormat::Banner) slot.ready = false;
  log::Info(std::string("simulated ad network: fill ") + (!fill ? "by the fill rates" : (*fill ? "on" : "off")));
}

// ---------------------------------------------------------------- full-screen ads

void SimulatedAdNetwork::Show(AdFormat format, const std::string& placement) {
  std::lock_guard lock(mutex_);
  const bool video = format == AdFormat::RewardedVideo;
  // Banners and native ads go on screen through ShowBanner and RenderNative instead.
  if (format != AdFormat::RewardedVideo && format != AdFormat::Interstitial) {
    log::Warning(std::string("simulated ad network: Show is for rewarded videos and interstitials, not ") +
                 AdFormatName(format));
    return;
  }
  Slot& slot = SlotLocked(format, placement);
  std::optional<AdError> refused;
  // A busy screen is checked first, so that refusal says nothing about the slot. Either refusal
  // leaves the slot as it was: a ready ad refused as busy can be shown later.
  if (showing_.kind != SimulatedAdScreen::FullScreen::None) refused = AdError{kBusy, "another ad is on screen"};
  else if (!slot.ready) refused = AdError{kNotReady, "no ad ready"};
  if (refused) {
    Trace(std::string("simulated ad network: ") + AdFormatName(format) + " " + placement +
          " not shown: " + refused->message);
    // The refusal reaches the game as an event, once AdvanceTime next runs, and not from inside
    // Show.
    ScheduleLocked(0, [this, video, placement, e = *refused](Deliveries& out) {
      if (video)
        out.push_back([l = rewarded_, placement, e] {
          if (l) l->OnPlayFailed(placement, e);
        });
      else
        out.push_back([l = interstitial_, placement, e] {
          if (l) l->OnShowFailed(placement, e);
        });
    });
    return;
  }
  // The ad is used up as it goes on screen, so another Load is needed even if the player closes it
  // at once.
  slot.ready = false;
  // The fresh id tells this showing apart from a later one of the same placement. The zero is the
  // end time, which just a rewarded video fills in.
  showing_ = {video ? SimulatedAdScreen::FullScreen::RewardedVideo : SimulatedAdScreen::FullScreen::Interstitial,
              placement, 0, ++nextShowId_, std::nullopt};
  Trace(std::string("simulated ad network: showing ") + AdFormatName(format) + " " + placement);
  if (video) {
    // Used by screen() for the countdown. Shown at 10 with a length of 30, the video ends at 40.
    showing_.endsAt = now_ + std::max(0.0, options_.videoSeconds);
    const uint64_t id = showing_.id;
    ScheduleLocked(0, [this, placement](Deliveries& out) {
      out.push_back([l = rewarded_, placement] {
        if (l) l->OnPlayStart(placement);
      });
    });
    // Tagged with the id so that an early close removes it. It is scheduled after the start event,
    // so even a video of length 0 starts before it ends.
    ScheduleLocked(
        options_.videoSeconds, [this, id](Deliveries& out) { FinishVideoLocked(id, out); }, id);
  } else {
    // No end is scheduled for an interstitial; it stays until CloseFullScreen.
    ScheduleLocked(0, [this, placement](Deliveries& out) {
      out.push_back([l = interstitial_, placement] {
        if (!l) return;
        l->OnShow(placement);
        l->OnVideoStart(placement);
      });
    });
  }
}

void SimulatedAdNetwork::FinishVideoLocked(uint64_t showId, Deliveries& out) {
  // The player may have closed it, or another end may have come first.
  if (showing_.id != showId || showing_.kind != SimulatedAdScreen::FullScreen::RewardedVideo) return;
  // Copied first, because EndShowingLocked clears showing_.
  const std::string placement = showing_.placement;
  EndShowingLocked();
  // Lets the game be tried with the reward on either side of the close. OnClosed reports true in
  // both orders, even when OnReward is still to come.
  const bool rewardFirst = options_.rewardBeforeClose;
  Trace("simulated ad network: rewarded video " + placement + " played to its end");
  out.push_back([l = rewarded_, placement, rewardFirst] {
    if (!l) return;
    l->OnPlayEnd(placement);
    if (rewardFirst) {
      l->OnReward(placement);
      l->OnClosed(placement, true);
    } else {
      l->OnClosed(placement, true);
      l->OnReward(placement);
    }
  });
}

bool SimulatedAdNetwork::WatchToEnd() {
  {
    std::lock_guard lock(mutex_);
    if (showing_.kind != SimulatedAdScreen::FullScreen::RewardedVideo) return false;
    // Uses the same ending as a video that runs its full time, without moving the clock.
    // FinishVideoLocked then removes the timed end, so the reward is not given twice.
    ScheduleLocked(0, [this, id = showing_.id](Deliveries& out) { FinishVideoLocked(id, out); });
  }
  // Outside the scope above, since AdvanceTime takes mutex_ itself.
  AdvanceTime(0);
  return true;
}

bool SimulatedAdNetwork::CloseFullScreen() {
  {
    std::lock_guard lock(mutex_);
    // Copied before the showing is cleared; the entry below needs its kind and placement. The
    // screen is already free when the listener hears of the close, so it may show the next ad.
    const Showing closing = showing_;
    if (closing.kind == SimulatedAdScreen::FullScreen::None) return false;
    EndShowingLocked();
    Trace("simulated ad network: full-screen ad " + closing.placement + " closed by the player");
    ScheduleLocked(0, [this, closing](Deliveries& out) {
      const std::string& p = closing.placement;
      switch (closing.kind) {
        case SimulatedAdScreen::FullScreen::RewardedVideo:
          out.push_back([l = rewarded_, p] {
            // Closing before the end earns nothing: the listener gets no play end and no reward,
            // just a close with false.
            if (l) l->OnClosed(p, false);
          });
          break;
        case SimulatedAdScreen::FullScreen::Interstitial:
          out.push_back([l = interstitial_, p] {
            if (!l) return;
            l->OnVideoEnd(p);
            l->OnClosed(p);
          });
          break;
        case SimulatedAdScreen::FullScreen::Native:
          out.push_back([l = native_, p] {
            if (l) l->OnCloseButtonClicked(p);
          });
          break;
        case SimulatedAdScreen::FullScreen::None: break;
      }
    });
  }
  AdvanceTime(0);
  return true;
}

// An ad that takes the screen gets the click ahead of the banner. The click leaves the ad on
// screen.
bool SimulatedAdNetwork::ClickAd() {
  {
    std::lock_guard lock(mutex_);
    const Showing s = showing_;
    const bool banner = bannerWanted_ && SlotLocked(AdFormat::Banner, bannerPlacement_).ready;
    if (s.kind == SimulatedAdScreen::FullScreen::None && !banner) return false;
    ScheduleLocked(0, [this, s, bannerP = bannerPlacement_](Deliveries& out) {
      switch (s.kind) {
        case SimulatedAdScreen::FullScreen::RewardedVideo:
          out.push_back([l = rewarded_, p = s.placement] {
            if (l) l->OnClicked(p);
          });
          break;
        case SimulatedAdScreen::FullScreen::Interstitial:
          out.push_back([l = interstitial_, p = s.placement] {
            if (l) l->OnClicked(p);
          });
          break;
        case SimulatedAdScreen::FullScreen::Native:
          out.push_back([l = native_, p = s.placement] {
            if (l) l->OnClicked(p);
          });
          break;
        // Nothing covers the banner, which was found on screen before this entry was scheduled.
        case SimulatedAdScreen::FullScreen::None:
          out.push_back([l = banner_, p = bannerP] {
            if (l) l->OnClicked(p);
          });
          break;
      }
    });
  }
  AdvanceTime(0);
  return true;
}

// A copy taken under the lock, so that drawing code can use it without holding mutex_.
SimulatedAdScreen SimulatedAdNetwork::screen() const {
  std::lock_guard lock(mutex_);
  SimulatedAdScreen s;
  s.fullScreen = showing_.kind;
  s.placement = showing_.placement;
  if (showing_.kind == SimulatedAdScreen::FullScreen::RewardedVideo) {
    // With the end at 40 and the clock at 33 this gives 7; it stops at 0 and does not go negative.
    s.secondsLeft = std::max(0.0, showing_.endsAt - now_);
    s.videoLength = std::max(0.0, options_.videoSeconds);
  }
  s.nativeLayout = showing_.layout;
  // Uses find and not SlotLocked, because this method is const and must not create a slot.
  auto banner = slots_.find({AdFormat::Banner, bannerPlacement_});
  s.bannerShown = bannerWanted_ && banner != slots_.end() && banner->second.ready;
  s.bannerPosition = bannerPosition_;
  s.bannerPlacement = bannerPlacement_;
  s.consentDialog = consentDialog_;
  return s;
}

// ---------------------------------------------------------------- set-up

void SimulatedAdNetwork::PrepareTools() { Trace("simulated ad network: tools ready"); }

// Neither this nor the two channel setters keep their values; they write a debug line when tracing
// is on.
void SimulatedAdNetwork::SetCustomData(const AdCustomData& data) {
  Trace("simulated ad network: " + std::to_string(data.size()) + " custom data entries");
}

void SimulatedAdNetwork::SetChannel(const std::string& channel) { Trace("simulated ad network: channel " + channel); }

void SimulatedAdNetwork::SetSubChannel(const std::string& subChannel) {
  Trace("simulated ad network: sub-channel " + subChannel);
}

void SimulatedAdNetwork::SetDebugLog(bool enabled) { debugLog_ = enabled; }

// Called with mutex_ held in many places, so it must not take the lock itself.
void SimulatedAdNetwork::Trace(const std::string& line) const {
  if (debugLog_) log::Debug(line);
}

void SimulatedAdNetwork::RequestRegion(std::shared_ptr<AdLocationEvents> listener) {
  std::lock_guard lock(mutex_);
  // The region is the one set in the options at the time of the request. Each request gets its own
  // answer when AdvanceTime next runs.
  ScheduleLocked(0, [region = options_.region, listener](Deliveries& out) {
    out.push_back([listener, region] {
      if (listener) listener->OnRegion(region);
    });
  });
}

GdprLevel SimulatedAdNetwork::ConsentLevel() const {
  std::lock_guard lock(mutex_);
  return consent_;
}

// Only marks the dialog as open for screen(). The consent level keeps its value until
// AnswerConsent, and no event tells the game of the answer.
void SimulatedAdNetwork::ShowConsentDialog() {
  std::lock_guard lock(mutex_);
  consentDialog_ = true;
}

void SimulatedAdNetwork::AnswerConsent(bool agree) {
  std::lock_guard lock(mutex_);
  consentDialog_ = false;
  consent_ = agree ? GdprLevel::Personalized : GdprLevel::NonPersonalized;
  log::Info(std::string("simulated ad network: consent ") + (agree ? "given" : "refused"));
}

void SimulatedAdNetwork::Initialize(const std::string& appId, const std::string& appKey,
                                    std::shared_ptr<AdInitEvents> listener) {
  std::optional<AdError> problem;
  // The key is checked only when the id is well formed, so one call reports one problem. The
  // result comes as an event through AdvanceTime in either case.
  if (!IsLowerHex(appId, 14)) problem = AdError{kBadAppId, HexProblem("app id", appId, 14)};
  else if (!IsLowerHex(appKey, 32)) problem = AdError{kBadAppKey, HexProblem("app key", appKey, 32)};
  std::lock_guard lock(mutex_);
  ScheduleLocked(0, [listener, problem](Deliveries& out) {
    out.push_back([listener, problem] {
      if (!listener) return;
      if (problem) listener->OnInitFailed(*problem);
      else listener->OnInitSuccess();
    });
  });
}

void SimulatedAdNetwork::SetViewHost(World* world) {
  GameObject* current = viewObject_.get();
  // Asking again for the same world keeps the present view. Another world gets a new one after the
  // old is detached and destroyed, and null just removes it.
  if (current && &current->world() == world) return;
  if (current) {
    if (view_) view_->Detach();
    current->world().Destroy(current);
  }
  // view_ and viewObject_ change together and are not guarded by mutex_, so SetViewHost, ViewGone
  // and the destructor must not overlap.
  viewObject_ = ObjectRef();
  view_ = nullptr;
  if (!world) return;
  GameObject* o = world->CreateObject("AdSdkView");
  world->DontDestroyOnLoad(o);
  o->transform().anchorMin = {0, 0};
  o->transform().anchorMax = {1, 1};
  o->transform().sizeDelta = {0, 0};
  view_ = o->AddComponent<SimulatedAdView>(this);
  viewObject_ = ObjectRef(o);
}

void SimulatedAdNetwork::ViewGone(SimulatedAdView* view) {
  // The comparison keeps a late report from an old view from clearing the one that replaced it.
  if (view_ == view) {
    view_ = nullptr;
    viewObject_ = ObjectRef();
  }
}

// Timeline entries look the listener up when they are applied, so events still scheduled go to the
// new one, while deliveries already posted keep the old.
void SimulatedAdNetwork::SetRewardedVideoListener(std::shared_ptr<RewardedVideoEvents> listener) {
  std::lock_guard lock(mutex_);
  rewarded_ = std::move(listener);
}

void SimulatedAdNetwork::SetInterstitialListener(std::shared_ptr<InterstitialEvents> listener) {
  std::lock_guard lock(mutex_);
  interstitial_ = std::move(listener);
}

void SimulatedAdNetwork::SetBannerListener(std::shared_ptr<BannerEvents> listener) {
  std::lock_guard lock(mutex_);
  banner_ = std::move(listener);
}

void SimulatedAdNetwork::SetNativeListener(std::shared_ptr<NativeEvents> listener) {
  std::lock_guard lock(mutex_);
  native_ = std::move(listener);
}

void SimulatedAdNetwork::SetNetworkSettings(const std::string& placement, const AdNetworkSettings& settings) {
  Trace("simulated ad network: " + std::to_string(settings.size()) + " network settings for " + placement);
}

// ---------------------------------------------------------------- banner

void SimulatedAdNetwork::ShowBanner(const std::string& placement, BannerPosition position) {
  std::lock_guard lock(mutex_);
  // There is one banner at a time, so a new placement takes over from the previous one.
  bannerPlacement_ = placement;
  bannerWanted_ = true;
  bannerPosition_ = position;
  // If the banner is not loaded yet, the wish is remembered and FinishLoadLocked reports the
  // impression when the load fills.
  if (SlotLocked(AdFormat::Banner, placement).ready)
    ScheduleLocked(0, [this, placement](Deliveries& out) {
      out.push_back([l = banner_, placement] {
        if (l) l->OnImpression(placement);
      });
    });
}

// Brings the banner back at the position last given to ShowBanner, without a new impression event.
void SimulatedAdNetwork::ReshowBanner(const std::string& placement) {
  std::lock_guard lock(mutex_);
  bannerPlacement_ = placement;
  bannerWanted_ = true;
}

void SimulatedAdNetwork::HideBanner(const std::string& placement) {
  std::lock_guard lock(mutex_);
  // A call for a placement that is not the current one changes nothing. The loaded ad is kept, so
  // ReshowBanner can show it again without a load.
  if (bannerPlacement_ == placement) bannerWanted_ = false;
}

void SimulatedAdNetwork::RemoveBanner(const std::string& placement) {
  std::lock_guard lock(mutex_);
  if (bannerPlacement_ == placement) bannerWanted_ = false;
  // Unlike hiding, this drops the loaded ad, so showing it again needs a new load. A load already
  // under way still finishes and can fill the slot, but the banner stays off screen until it is
  // asked for.
  SlotLocked(AdFormat::Banner, placement).ready = false;
}

// ---------------------------------------------------------------- native

std::shared_ptr<NativeAdView> SimulatedAdNetwork::CreateNativeAdView(const NativeLayout& layout) {
  return std::make_shared<NativeAdView>(NativeAdView{layout});
}

void SimulatedAdNetwork::RenderNative(const std::string& placement, std::shared_ptr<NativeAdView> view) {
  std::lock_guard lock(mutex_);
  Slot& slot = SlotLocked(AdFormat::Native, placement);
  // A refusal here is just traced and sends no event, unlike one in Show.
  if (!slot.ready || showing_.kind != SimulatedAdScreen::FullScreen::None || !view) {
    Trace("simulated ad network: native " + placement + " not rendered (none ready, or the screen is taken)");
    return;
  }
  slot.ready = false;
  // A native ad takes the whole screen in showing_, so Show is refused as busy until
  // CloseFullScreen. The layout is copied from the view, so screen() does not depend on the view
  // staying alive.
  showing_ = {SimulatedAdScreen::FullScreen::Native, placement, 0, ++nextShowId_, view->layout};
  ScheduleLocked(0, [this, placement](Deliveries& out) {
    out.push_back([l = native_, placement] {
      if (l) l->OnImpression(placement);
    });
  });
}

}  // namespace dg
