#include "platform/engine/tween.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/engine/game_object.h"
#include "platform/engine/rect_transform.h"
#include "platform/engine/world.h"
#include "platform/log/log.h"

namespace dg {
namespace {

// Frame deltas summed in floats miss round numbers by a few ulps: a 1 s tween stepped at
// 1/60 s must still end on its 60th frame.
constexpr double kTolerance = 1e-5;

float Lerp(float a, float b, float k) { return a + (b - a) * k; }
Vec3 Lerp(Vec3 a, Vec3 b, float k) { return {Lerp(a.x, b.x, k), Lerp(a.y, b.y, k), Lerp(a.z, b.z, k)}; }
float Snap(float v) { return std::round(v); }
Vec3 Snap(Vec3 v) { return {Snap(v.x), Snap(v.y), Snap(v.z)}; }

// A tween of one value between the value read at the start and a fixed end.
template <class T>
class ValueTween final : public Tween {
 public:
  ValueTween(std::function<T()> get, std::function<void(T)> set, T end, float duration, bool snapping)
      : Tween(duration), get_(std::move(get)), set_(std::move(set)), end_(end), snapping_(snapping) {}

 protected:
  void CaptureStart() override { start_ = get_ ? get_() : end_; }
  void Render(double position) override {
    float duration = Duration();
    float t = duration > 0 ? static_cast<float>(position / duration) : 1.0f;
    Show(Lerp(start_, end_, Evaluate(ease(), t)));
  }
  // Shows end_ itself rather than Lerp at 1, because a + (b - a) can differ from b by float
  // rounding.
  void RenderEnd() override { Show(end_); }
  void RenderStart() override { Show(start_); }
  void Release() override {
    Tween::Release();
    get_ = nullptr;
    set_ = nullptr;
  }

 private:
  void Show(T value) {
    // Rounds only the shown copy; start_ and end_ keep their fractions, so rounding does not build
    // up from frame to frame.
    if (snapping_) value = Snap(value);
    if (set_) set_(value);
  }

  std::function<T()> get_;
  std::function<void(T)> set_;
  T start_{};
  T end_;
  bool snapping_;
};

}  // namespace

// ---------------------------------------------------------------- Tween

Tween::Tween(float duration) : duration_(std::max(0.0f, duration)) {}

Tween& Tween::SetEase(Ease ease) {
  ease_ = ease;
  return *this;
}

Tween& Tween::SetDelay(float seconds) {
  delay_ = std::max(0.0f, seconds);
  return *this;
}

Tween& Tween::OnComplete(std::function<void()> fn) {
  onComplete_ = std::move(fn);
  return *this;
}

Tween& Tween::SetTarget(GameObject* target) {
  target_ = target;
  hasTarget_ = target != nullptr;
  targetToken_ = target ? target->aliveToken() : std::weak_ptr<const void>{};
  return *this;
}

Tween& Tween::SetAutoKill(bool autoKill) {
  autoKill_ = autoKill;
  return *this;
}

Tween& Tween::SetPosesPerSecond(float posesPerSecond) {
  posesPerSecond_ = std::max(0.0f, posesPerSecond);
  return *this;
}

bool Tween::PoseDue() {
  if (posesPerSecond_ <= 0 || !World::HasCurrent()) return true;
  auto step = static_cast<int64_t>(std::floor(World::Current().time() * posesPerSecond_));
  // The frame it starts in shows the start value: that is its first pose.
  bool due = poseStep_ >= 0 && step != poseStep_;
  if (poseStep_ < 0 || due) poseStep_ = step;
  return due;
}

bool Tween::IsPlaying() const { return IsActive() && !complete_ && !paused_; }

bool Tween::IsActive() const { return !killed_ && !TargetGone(); }

float Tween::Elapsed() const {
  float duration = Duration();
  if (complete_) return duration;
  return static_cast<float>(std::clamp(elapsed_ - delay_, 0.0, static_cast<double>(duration)));
}

GameObject* Tween::target() const { return hasTarget_ && !TargetGone() ? target_ : nullptr; }

// A target marked for destruction counts as gone at once: it is removed at the end of
// the frame, and nothing should move it meanwhile.
bool Tween::TargetGone() const { return hasTarget_ && (targetToken_.expired() || target_->destroyed()); }

void Tween::Restart(bool includeDelay) {
  if (killed_) return;
  if (TargetGone()) {
    MarkKilled();
    return;
  }
  ++generation_;
  poseStep_ = -1;
  elapsed_ = includeDelay ? 0.0 : delay_;
  complete_ = false;
  paused_ = false;
  if (started_) RenderStart();
}

void Tween::Kill(bool complete) {
  if (killed_) return;
  if (complete) JumpToEnd();
  MarkKilled();
}

void Tween::Pause() {
  if (!killed_) paused_ = true;
}

void Tween::Play() {
  if (!killed_) paused_ = false;
}

void Tween::Complete() { JumpToEnd(); }

void Tween::Release() { onComplete_ = nullptr; }

void Tween::GoTo(double elapsed) {
  if (killed_ || complete_) return;
  if (TargetGone()) {
    MarkKilled();
    return;
  }
  elapsed_ = elapsed;
  double end = static_cast<double>(delay_) + Duration();
  bool done = elapsed_ >= end - kTolerance;
  if (!done && elapsed_ < delay_) return;  // still waiting out the delay
  if (!started_) {
    started_ = true;
    CaptureStart();
  }
  // A decoration's end waits for the next step too, so that it shows with the others.
  if (done && !parent_ && posesPerSecond_ > 0 && !PoseDue()) return;
  if (done) Finish();
  else if (PoseDue()) Render(elapsed_ - delay_);
}

void Tween::JumpToEnd() {
  if (killed_ || complete_) return;
  if (TargetGone()) {
    MarkKilled();
    return;
  }
  elapsed_ = static_cast<double>(delay_) + Duration();
  // The start is read even though the end is about to be shown, since a kept tween may be
  // restarted and RenderStart needs it. paused_ is not consulted, so a paused tween can be
  // completed.
  if (!started_) {
    started_ = true;
    CaptureStart();
  }
  Finish();
}

void Tween::Finish() {
  uint32_t generation = generation_;
  RenderEnd();
  if (killed_ || generation != generation_) return;  // a sequence callback ended or restarted it
  // Set before OnComplete runs: a Complete call from the callback then returns early, and a
  // Restart from it can clear the flag again.
  complete_ = true;
  if (onComplete_) {
    auto fn = onComplete_;  // the callback may kill the tween, which lets go of onComplete_
    fn();
  }
  // A callback that restarted the tween keeps it alive; a sequence keeps its elements.
  if (complete_ && autoKill_ && !parent_) MarkKilled();
}

// Marks the tween dead but keeps its functions, because one of them may be running right now.
// Release comes later, from the manager or the owning sequence.
void Tween::MarkKilled() {
  if (killed_) return;
  killed_ = true;
  ++generation_;
  OnKilled();
}

// ---------------------------------------------------------------- Sequence

Sequence::Sequence() : Tween(0) { SetEase(Ease::Linear); }

// Game code may hold elements longer than the sequence lives; without this their parent_ would
// dangle.
Sequence::~Sequence() { DetachChildren(); }

Sequence& Sequence::Insert(float atPosition, TweenPtr tween) {
  if (!tween || tween.get() == this || tween->parent_) return *this;
  // Refuses a cycle: if A holds B, inserting A into B climbs from B to its parent A and stops
  // there.
  for (Sequence* s = parent_; s; s = s->parent_)
    if (s == tween.get()) return *this;  // would drive itself
  tween->parent_ = this;                 // the manager drops it from its own list at its next update
  entries_.push_back(Entry{std::max(0.0, static_cast<double>(atPosition)), std::move(tween), nullptr});
  return *this;
}

Sequence& Sequence::Append(TweenPtr tween) { return Insert(Duration(), std::move(tween)); }

Sequence& Sequence::InsertCallback(float atPosition, std::function<void()> fn) {
  if (fn) entries_.push_back(Entry{std::max(0.0, static_cast<double>(atPosition)), nullptr, std::move(fn)});
  return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> fn) { return InsertCallback(Duration(), std::move(fn)); }

Sequence& Sequence::AppendInterval(float seconds) {
  // Stored as an absolute end: a 2 second sequence plus an interval of 0.5 gives 2.5, and the next
  // Append starts there.
  intervalEnd_ = static_cast<double>(Duration()) + std::max(0.0f, seconds);
  return *this;
}

double Sequence::EndOf(const Entry& e) {
  if (!e.tween) return e.at;
  return e.at + e.tween->Delay() + e.tween->Duration();
}

// Worked out afresh on each call, because elements can change after insertion, for instance by
// SetDelay or by growth of a nested sequence.
float Sequence::Duration() const {
  double end = intervalEnd_;
  for (const Entry& e : entries_) end = std::max(end, EndOf(e));
  return static_cast<float>(end);
}

void Sequence::Render(double position) { Drive(position, false); }

void Sequence::RenderEnd() { Drive(Duration(), true); }

void Sequence::RenderStart() {
  // Latest first, so where two elements move the same value the earliest one's start wins.
  for (size_t i = entries_.size(); i-- > 0;) {
    Entry& e = entries_[i];
    if (e.tween) e.tween->Restart(true);
    else e.fired = false;
  }
}

void Sequence::Drive(double position, bool toEnd) {
  uint32_t generation = generation_;
  struct Event {
    double time;
    size_t index;
  };
  std::vector<Event> events;
  size_t count = entries_.size();
  for (size_t i = 0; i < count; ++i) {
    Entry& e = entries_[i];
    if (e.tween) {
      if (e.tween->killed_ || e.tween->complete_) continue;
      double end = EndOf(e);
      if (toEnd || position >= end - kTolerance) {
        events.push_back({end, i});
      } else if (position >= e.at) {
        TweenPtr keep = e.tween;  // moving runs no callbacks, but stay safe
        // GoTo expects a clock with the delay in it, so only e.at is subtracted: at position 2, an
        // element placed at 1 with delay 0.5 gets 1 and has moved for 0.5.
        keep->GoTo(position - e.at);
      }
    } else if (!e.fired && (toEnd || position >= e.at - kTolerance)) {
      events.push_back({e.at, i});
    }
  }
  // Ends of elements and callbacks in the order their times came, ties by insertion.
  std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.time < b.time; });
  for (const Event& ev : events) {
    if (killed_ || generation != generation_) return;  // a callback killed or restarted us
    Entry& e = entries_[ev.index];                     // looked up again: callbacks may insert elements
    if (e.tween) {
      TweenPtr keep = e.tween;
      keep->JumpToEnd();
    } else if (!e.fired) {
      // Set before the call, so a callback that completes its own sequence does not fire itself
      // again through the nested Drive.
      e.fired = true;
      // Copied out because the callback may grow entries_ and so move the stored function while it
      // runs.
      auto fn = e.call;
      fn();
    }
  }
}

void Sequence::OnKilled() {
  for (Entry& e : entries_)
    if (e.tween) e.tween->MarkKilled();
}

void Sequence::Release() {
  Tween::Release();
  for (Entry& e : entries_)
    if (e.tween) e.tween->Release();
  // Must come before clear, while entries_ still names the elements.
  DetachChildren();
  entries_.clear();
}

void Sequence::DetachChildren() {
  for (Entry& e : entries_)
    if (e.tween && e.tween->parent_ == this) e.tween->parent_ = nullptr;
}

// ---------------------------------------------------------------- TweenManager

TweenManager::TweenManager(World* world) : world_(world) {}

TweenManager::~TweenManager() {
  // Game code may still hold tweens whose setters point into the dead scene.
  for (auto& t : tweens_) {
    t->MarkKilled();
    t->Release();
    t->managed_ = false;
  }
}

bool TweenManager::HasFrame() const { return world_ != nullptr || World::HasCurrent(); }

uint64_t TweenManager::Frame() const { return (world_ ? *world_ : World::Current()).frameCount(); }

// Stamps the tween with the current frame for Update to compare. One that is owned by a sequence
// or already listed is left out, so it is not advanced twice per frame.
void TweenManager::Add(TweenPtr tween) {
  if (!tween || tween->managed_ || tween->parent_ || tween->killed_) return;
  tween->managed_ = true;
  tween->hasAddedFrame_ = HasFrame();
  tween->addedFrame_ = tween->hasAddedFrame_ ? Frame() : 0;
  tweens_.push_back(std::move(tween));
}

void TweenManager::Update(float dt) {
  if (updating_) {
    log::Warning("tweens: Update called from inside a tween callback; ignored");
    return;
  }
  updating_ = true;
  bool framed = HasFrame();
  uint64_t now = framed ? Frame() : 0;
  // Tweens added by callbacks go to the back of the list and wait for the next frame.
  size_t count = tweens_.size();
  // Uses indexes because a callback may add tweens and reallocate the list. The list does not
  // shrink during the loop: KillAll leaves the removal to DropDead below.
  for (size_t i = 0; i < count; ++i) {
    TweenPtr t = tweens_[i];  // alive through its own callbacks whatever they kill
    if (t->parent_ || t->killed_) continue;
    if (t->TargetGone()) {
      t->MarkKilled();
      continue;
    }
    if (!t->IsPlaying()) continue;
    if (framed && t->hasAddedFrame_ && t->addedFrame_ >= now) continue;  // created this frame
    t->Advance(dt);
  }
  updating_ = false;
  DropDead();
}

void TweenManager::DropDead() {
  auto dead = std::remove_if(tweens_.begin(), tweens_.end(), [](const TweenPtr& t) {
    if (!t->parent_ && !t->killed_) return false;
    if (!t->parent_) t->Release();  // a sequence's element is the sequence's to release
    t->managed_ = false;
    return true;
  });
  tweens_.erase(dead, tweens_.end());
}

bool TweenManager::HasActive() const {
  return std::any_of(tweens_.begin(), tweens_.end(), [](const TweenPtr& t) { return !t->parent_ && t->IsPlaying(); });
}

int TweenManager::ActiveCount() const {
  return static_cast<int>(
      std::count_if(tweens_.begin(), tweens_.end(), [](const TweenPtr& t) { return !t->parent_ && t->IsActive(); }));
}

void TweenManager::KillAll() {
  for (size_t i = 0; i < tweens_.size(); ++i) tweens_[i]->MarkKilled();
  if (!updating_) DropDead();
}

// ---------------------------------------------------------------- factories

namespace tween {
namespace {

template <class T>
std::shared_ptr<T> Register(std::shared_ptr<T> t) {
  if (World::HasCurrent()) World::Current().tweens().Add(t);
  else log::Error("tweens: a tween was created with no World to run it");
  return t;
}

TweenPtr TransformTween(RectTransform& transform, std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end,
                        float duration, bool snapping) {
  auto t = std::make_shared<ValueTween<Vec3>>(std::move(get), std::move(set), end, duration, snapping);
  // The getter and setter hold a raw RectTransform pointer; tying the tween to its object kills it
  // before an update could run them on a destroyed one.
  t->SetTarget(&transform.gameObject());
  return Register(std::move(t));
}

}  // namespace

// Sets no target, so whatever the two functions point to must outlive the tween unless the caller
// uses SetTarget or kills it.
TweenPtr To(std::function<float()> get, std::function<void(float)> set, float end, float duration) {
  return Register(std::make_shared<ValueTween<float>>(std::move(get), std::move(set), end, duration, false));
}

TweenPtr ToVec3(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end, float duration) {
  return Register(std::make_shared<ValueTween<Vec3>>(std::move(get), std::move(set), end, duration, false));
}

TweenPtr Move(RectTransform& transform, Vec3 worldEnd, float duration, bool snapping) {
  RectTransform* tr = &transform;
  return TransformTween(
      transform, [tr] { return tr->position(); }, [tr](Vec3 p) { tr->SetPosition(p); }, worldEnd, duration, snapping);
}

TweenPtr LocalMove(RectTransform& transform, Vec3 localEnd, float duration) {
  RectTransform* tr = &transform;
  return TransformTween(
      transform, [tr] { return tr->localPosition(); }, [tr](Vec3 p) { tr->SetLocalPosition(p); }, localEnd, duration,
      false);
}

TweenPtr LocalMoveY(RectTransform& transform, float y, float duration) {
  RectTransform* tr = &transform;
  auto t = std::make_shared<ValueTween<float>>([tr] { return tr->localPosition().y; },
                                               [tr](float v) {
                                                 // Reads the position afresh at each step so that x
                                                 // and z, which something else may be moving, are
                                                 // kept.
                                                 Vec3 p = tr->localPosition();
                                                 p.y = v;
                                                 tr->SetLocalPosition(p);
                                               },
                                               y, duration, false);
  t->SetTarget(&transform.gameObject());
  return Register(std::move(t));
}

TweenPtr LocalRotate(RectTransform& transform, Vec3 eulerEnd, float duration) {
  RectTransform* tr = &transform;
  // The angles are not wrapped: the whole numeric difference is turned.
  return TransformTween(
      transform, [tr] { return tr->localEulerAngles; }, [tr](Vec3 e) { tr->localEulerAngles = e; }, eulerEnd, duration,
      false);
}

// An empty sequence has duration 0 and would complete at its first advance, so it must be filled
// before the next frame's tween phase.
std::shared_ptr<Sequence> NewSequence() { return Register(std::make_shared<Sequence>()); }

}  // namespace tween
}  // namespace dg
