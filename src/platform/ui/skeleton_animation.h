#pragma once
// Stand-in for skeletal animation: an animation state with tracks, the current animation
// and a queue. The renderer draws the object with a motion per animation name ("idle": a
// gentle sway, "tap": a quick squash and bounce).
#include <deque>
#include <string>

#include "platform/engine/component.h"

namespace dg {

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
  float Duration(const std::string& name) const;
  void Update(float dt);

  float tapDuration = 0.35f;
  float idleDuration = 2.4f;

 private:
  struct Queued {
    std::string name;
    bool loop;
    float delay;
  };
  std::string current_;
  bool loop_ = false;
  float time_ = 0;
  std::deque<Queued> queue_;
};

class SkeletonAnimation : public Component {
 public:
  // The name templates give this widget, and the one diagnostics use.
  static constexpr const char* kTypeName = "SkeletonAnimation";
  AnimationState& state() { return state_; }
  std::string startAnimation = "idle";

  void Awake() override;
  void Update() override;
  void Deserialize(const ComponentData& data) override;

 private:
  AnimationState state_;
};

}  // namespace dg
