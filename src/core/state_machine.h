#pragma once
// The game scene's state machine: which top-level screen is shown and what happens
// between levels. Main thread only.
#include <map>
#include <memory>

#include "core/base_state.h"
#include "core/game_state_id.h"

namespace dg {

class StateMachine {
 public:
  // Adds the pair unless `state` is already registered (the first object then stays).
  void RegisterState(State state, std::unique_ptr<BaseState> baseState);
  // When registered: makes `state` current and enters it (nothing is exited).
  void SetDefaultState(State state);
  // Ignored when `newState` is current or not registered. Otherwise exits the current
  // state, makes `newState` current, then enters it (which may change state again).
  void ChangeState(State newState);
  // InState of the current state.
  void UpdateState();

  State CurState() const { return CurState_; }
  // The registered object for `state`, or nullptr.
  BaseState* GetState(State state) const;

 private:
  State CurState_ = State::MenuState;
  std::map<State, std::unique_ptr<BaseState>> AllState_;
};

}  // namespace dg
