#pragma once
// Stand-in for skeletal animation: an animation state with tracks, the current animation
// and a queue. The template names the animations and gives each a motion, which the
// renderer applies to the object's subtree about its pivot:
//   "motions": {"<name>": {"shape": "sway", "seconds": 2.4}, …}
// An animation the template does not name stands still and lasts no time.
#include <deque>
#include <map>
#include <string>

#include "platform/engine/component.h"

namespace dg {

// "sway": a gentle rocking, one period per `seconds`; "squash": squashed once and
// bounced back within `seconds`.
enum class MotionShape { Still, Sway, Squash };

struct Motion {
  MotionShape shape = MotionShape::Still;
  float seconds = 0;
};

class AnimationState {
 public:
  // Replaces what plays on the track at once.
  void SetAnimation(int track, const std::string& name, bool loop);
  // Plays after the current one ends (plus `delay` seconds); a looping current one ends
  // at the end of its present loop.
  void AddAnimation(int track, const std::string& name, bool loop, float delay);

  const std::string& current() const { return current_; }
  bool loop() const { return loop_; }
  float time() const { return time_; }
  // How long the current animation has played, all its loops together.
  float played() const { return played_; }
  float Duration(const std::string& name) const { return MotionOf(name).seconds; }
  void Update(float dt);

  void SetMotion(const std::string& name, Motion motion) { motions_[name] = motion; }
  // The motion of animation `name` (Still, no time, for a name without one).
  Motion MotionOf(const std::string& name) const;

 private:
  struct Queued {
    std::string name;
    bool loop;
    float delay;
  };
  std::string current_;
  bool loop_ = false;
  float time_ = 0;
  float played_ = 0;
  std::deque<Queued> queue_;
  std::map<std::string, Motion> motions_;
};

class SkeletonAnimation : public Component {
 public:
  // The name templates give this widget, and the one diagnostics use.
  static constexpr const char* kTypeName = "SkeletonAnimation";
  AnimationState& state() { return state_; }
  std::string startAnimation;  // looped from Awake; empty: none

  void Awake() override;
  void Update() override;
  void Deserialize(const ComponentData& data) override;

 private:
  AnimationState state_;
};

}  // namespace dg
