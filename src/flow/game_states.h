#pragma once
// The three states of the game scene. They reach the scene through GameManager::Instance()
// and the later parts of the game through gameHooks().
#include "core/base_state.h"

namespace dg {

// The start menu: shown on entry, hidden on exit.
class MenuState final : public BaseState {
 public:
  void EnterState() override;
  void InState() override {}
  void ExitState() override;
};

// Play. On entry, with the server switch on, the novice offer is shown while its one-day
// deadline (fixed at the first entry) is ahead and no novice withdrawal has started; the
// money tree is told, and the menu is hidden. In play, a reward panel still owed
// (services/owed_rewards.h: left by a kill, or kept from opening by another panel) opens as
// soon as no panel, video or video wait is on screen.
class GameState final : public BaseState {
 public:
  void EnterState() override;
  void InState() override;
  void ExitState() override {}
};

// Between levels: the stored level goes up by one, the level's pending diamonds are
// cleared and (switch on) its reward is owed, in one commit; then, after the finished
// board's moment (kFinishMomentSeconds of game time, while the lit path stays on screen,
// the main screen taking no taps), either the PayPal reward panel opens (switch on; its
// closing returns to play) or play resumes (switch off).
class MidfieldState final : public BaseState {
 public:
  static constexpr float kFinishMomentSeconds = 1.0f;

  void EnterState() override;
  void InState() override;
  void ExitState() override;

 private:
  void FinishMoment();

  bool waiting_ = false;
  float waited_ = 0;
};

}  // namespace dg
