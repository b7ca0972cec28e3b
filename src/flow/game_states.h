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
// money tree is told, and the menu is hidden.
class GameState final : public BaseState {
 public:
  void EnterState() override;
  void InState() override {}
  void ExitState() override {}
};

// Between levels: the stored level goes up by one and the level's pending diamonds are
// cleared at once; then, after the finished board's moment (kFinishMomentSeconds of game
// time, while the lit path stays on screen), either the PayPal reward panel opens (switch
// on; its closing returns to play) or play resumes (switch off).
class MidfieldState final : public BaseState {
 public:
  static constexpr float kFinishMomentSeconds = 1.0f;

  void EnterState() override;
  void InState() override;
  void ExitState() override { waiting_ = false; }

 private:
  void FinishMoment();

  bool waiting_ = false;
  float waited_ = 0;
};

}  // namespace dg
