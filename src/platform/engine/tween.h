#pragma once
// Tweens: values that change over game time, driven by the World's tween phase.
//
//   auto fly = tween::Move(icon->transform(), target, 1.0f);
//   fly->SetEase(Ease::OutQuad).OnComplete([icon] { icon->world().Destroy(icon); });
//
//   auto seq = tween::NewSequence();
//   seq->Insert(0.0f, tween::LocalRotate(wheel, {0, 0, 1215}, 3.0f));
//   seq->InsertCallback(3.5f, [this] { PayPrize(); });
//
// Timing, in game time only: a tween created during frame N is first advanced in frame
// N+1's tween phase by that frame's delta. It waits out its delay, then reads its start
// value (so it starts from whatever the value is when it begins), and completes in the
// first update where elapsed >= delay + duration (within 1e-5 s): the end value is then
// applied exactly, OnComplete runs, and an auto-killed tween is killed. A duration of 0
// completes at its first update after the delay.
//
// Tweens are held as shared pointers: the manager keeps each running one alive, game code
// may keep a TweenPtr to query or restart it. Everything runs on the main thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/ease.h"
#include "platform/engine/math.h"

namespace dg {

// How often something that only decorates a screen (an amount floating up, a bar filling,
// a swaying or squashing tree) takes a new pose. Every decoration steps on the same steps
// of the world's clock, so a busy screen draws this many frames a second for all of them;
// a tween with SetPosesPerSecond(kDecorationPosesPerSecond) is one of them. Half a second,
// the auto boost's tap and the lesson's step, is a whole number of these steps.
inline constexpr float kDecorationPosesPerSecond = 12.0f;

class GameObject;
class RectTransform;
class Sequence;
class TweenManager;
class World;

class Tween : public std::enable_shared_from_this<Tween> {
 public:
  virtual ~Tween() = default;
  Tween(const Tween&) = delete;
  Tween& operator=(const Tween&) = delete;

  // ---- Settings (chainable) ----
  // Ease::OutQuad unless set.
  Tween& SetEase(Ease ease);
  // Seconds to wait after the tween is first advanced before it starts moving.
  Tween& SetDelay(float seconds);
  // Runs once each time the tween reaches its end (after the end value is applied).
  Tween& OnComplete(std::function<void()> fn);
  // Ties the tween to an object: once the object is destroyed the tween is killed
  // silently (no end value, no OnComplete). nullptr unties it.
  Tween& SetTarget(GameObject* target);
  // On (the default): a completed tween is killed and can no longer be restarted.
  Tween& SetAutoKill(bool autoKill);
  // A slow decoration needs no new pose every frame: with `posesPerSecond` > 0 the tween
  // shows a new pose only in the first frame of each 1/posesPerSecond step of the world's
  // clock (the same steps for every such tween, so they all move in the same frames, and
  // the frames between them draw nothing). Its end, and OnComplete, come in the first
  // frame of a step once it is due (up to one step late); in a sequence, when it is due.
  Tween& SetPosesPerSecond(float posesPerSecond);

  // ---- Queries ----
  // Not killed, not complete and not paused. A tween is playing from its creation on.
  bool IsPlaying() const;
  // Not killed. A tween whose target has been destroyed counts as killed at once, even
  // before the next update notices.
  bool IsActive() const;
  bool IsComplete() const { return complete_; }
  bool IsPaused() const { return paused_; }
  // Seconds from start to end, without the delay.
  virtual float Duration() const { return duration_; }
  float Delay() const { return delay_; }
  // Seconds spent moving so far: 0 during the delay, Duration() once complete.
  float Elapsed() const;
  Ease ease() const { return ease_; }
  GameObject* target() const;

  // ---- Controls ----
  // Back to the beginning and playing: the captured start values are applied again and
  // the delay is waited again when `includeDelay`. Does nothing on a killed tween.
  void Restart(bool includeDelay = true);
  // Stops the tween for good. With `complete`, it first jumps to its end and runs
  // OnComplete (unless it had already completed).
  void Kill(bool complete = false);
  // Holds the tween where it is until Play.
  void Pause();
  void Play();
  // Jumps to the end at once: end value, OnComplete, auto-kill.
  void Complete();

 protected:
  explicit Tween(float duration);

  // Called once, when the tween first starts moving (after its delay): reads the values
  // it starts from. It may not kill the tween.
  virtual void CaptureStart() {}
  // Shows the state `position` seconds after the start (0 <= position < Duration()).
  virtual void Render(double position) = 0;
  // Shows the end state exactly. A sequence runs its remaining elements here; their
  // callbacks may kill or restart the sequence.
  virtual void RenderEnd() = 0;
  // Shows the captured start state again (Restart); called only after CaptureStart ran.
  virtual void RenderStart() = 0;
  // Called when the tween is killed, after its flags are set.
  virtual void OnKilled() {}
  // Drops the functions the tween holds (setters, callbacks) once nothing can run them.
  virtual void Release();

 private:
  friend class Sequence;
  friend class TweenManager;

  // Moves the clock to `elapsed` seconds since the tween was first advanced (delay
  // included) and shows what that time shows; completes the tween when it is past its end.
  void GoTo(double elapsed);
  void Advance(double dt) { GoTo(elapsed_ + dt); }
  // Sets the clock to the end and finishes: end value, OnComplete, auto-kill.
  void JumpToEnd();
  void Finish();
  // True when this frame shows a new pose (see SetPosesPerSecond).
  bool PoseDue();
  void MarkKilled();
  bool TargetGone() const;

  double elapsed_ = 0;
  float duration_ = 0;
  float posesPerSecond_ = 0;  // 0: a pose every frame
  int64_t poseStep_ = -1;     // the world's clock step of the last pose shown (-1: none yet)
  float delay_ = 0;
  Ease ease_ = Ease::OutQuad;
  std::function<void()> onComplete_;
  GameObject* target_ = nullptr;
  std::weak_ptr<const void> targetToken_;
  bool hasTarget_ = false;
  bool autoKill_ = true;
  bool started_ = false;
  bool complete_ = false;
  bool paused_ = false;
  bool killed_ = false;
  Sequence* parent_ = nullptr;  // the sequence that drives this tween, if any
  uint64_t addedFrame_ = 0;     // frame in which the manager took the tween
  bool hasAddedFrame_ = false;
  bool managed_ = false;  // in a manager's list
  // Bumped by Restart and Kill so that code running callbacks can tell that one of them
  // restarted or ended this tween.
  uint32_t generation_ = 0;
};

using TweenPtr = std::shared_ptr<Tween>;

// A timeline of tweens and callbacks. Its duration is the end of its last element; its
// own clock is linear (SetEase has no effect on a sequence). Elements are driven by the
// sequence only: a tween inserted here leaves the manager's list, does not auto-kill,
// follows the sequence's clock (its own Pause is not consulted) and stops when the
// sequence is killed.
class Sequence : public Tween {
 public:
  Sequence();
  ~Sequence() override;

  // Starts `tween` at `atPosition` seconds into the sequence (its own delay adds to that).
  // A tween that already belongs to a sequence, or the sequence itself, is ignored.
  Sequence& Insert(float atPosition, TweenPtr tween);
  // Inserts at the current end of the sequence.
  Sequence& Append(TweenPtr tween);
  // Runs `fn` once when the sequence's clock passes `atPosition`. Callbacks passed in the
  // same frame run in order of position, then of insertion, together with the ends of
  // inserted tweens.
  Sequence& InsertCallback(float atPosition, std::function<void()> fn);
  Sequence& AppendCallback(std::function<void()> fn);
  // Lengthens the sequence by `seconds` of nothing.
  Sequence& AppendInterval(float seconds);

  float Duration() const override;

 protected:
  void Render(double position) override;
  void RenderEnd() override;
  void RenderStart() override;
  void OnKilled() override;
  void Release() override;

 private:
  struct Entry {
    double at;
    TweenPtr tween;              // or
    std::function<void()> call;  // a callback
    bool fired = false;
  };
  // Brings every element to `position`; `toEnd` forces every element to finish.
  void Drive(double position, bool toEnd);
  static double EndOf(const Entry& e);
  void DetachChildren();

  std::vector<Entry> entries_;
  double intervalEnd_ = 0;
};

// The World's tween list. The World owns one and calls Update in its tween phase.
class TweenManager {
 public:
  // `world` supplies the frame number for the timing rule (see the top of this file);
  // without one, World::Current() is asked, and without that every tween is advanced at
  // the next Update.
  explicit TweenManager(World* world = nullptr);
  ~TweenManager();
  TweenManager(const TweenManager&) = delete;
  TweenManager& operator=(const TweenManager&) = delete;

  // Takes a new tween (the factories below call this). Adding one twice is harmless.
  void Add(TweenPtr tween);
  // Advances every playing tween taken before this frame by `dt` seconds. Callbacks may
  // create, kill, complete or restart tweens and destroy objects meanwhile.
  void Update(float dt);
  // True while some tween is playing, i.e. still changes with time.
  bool HasActive() const;
  // Tweens not yet killed (playing, paused, or completed and kept), sequences' elements
  // not counted.
  int ActiveCount() const;
  // Kills every tween silently.
  void KillAll();

 private:
  bool HasFrame() const;
  uint64_t Frame() const;
  void DropDead();

  World* world_;
  std::vector<TweenPtr> tweens_;
  bool updating_ = false;
};

namespace tween {

// Tweens a float from its value at the start to `end`.
TweenPtr To(std::function<float()> get, std::function<void(float)> set, float end, float duration);
TweenPtr ToVec3(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end, float duration);
// World position; `snapping` rounds every shown position to whole pixels.
TweenPtr Move(RectTransform& transform, Vec3 worldEnd, float duration, bool snapping = false);
TweenPtr LocalMove(RectTransform& transform, Vec3 localEnd, float duration);
TweenPtr LocalMoveY(RectTransform& transform, float y, float duration);
// Turns the local Euler angles numerically through the whole difference, even beyond one
// full turn (0 to 1215 degrees turns three and a third times).
TweenPtr LocalRotate(RectTransform& transform, Vec3 eulerEnd, float duration);
std::shared_ptr<Sequence> NewSequence();

}  // namespace tween
}  // namespace dg
