/*
 * Owns the registered state objects and passes control between them, so that a change exits the
 * old state before entering the new one.
 */
#include "core/state_machine.h"

namespace dg {

void StateMachine::RegisterState(State state, std::unique_ptr<BaseState> baseState) {
  if (!baseState) return;
  AllState_.try_emplace(state, std::move(baseState));
}

void StateMachine::SetDefaultState(State state) {
  BaseState* s = GetState(state);
  if (!s) return;
  CurState_ = state;
  s->EnterState();
}

void StateMachine::ChangeState(State newState) {
  if (newState == CurState_) return;
  BaseState* next = GetState(newState);
  if (!next) return;
  if (BaseState* current = GetState(CurState_)) current->ExitState();
  // Set before EnterState, so a ChangeState made from inside it exits the new state, not the old
  // one again.
  CurState_ = newState;
  next->EnterState();
}

void StateMachine::UpdateState() {
  if (BaseState* s = GetState(CurState_)) s->InState();
}

BaseState* StateMachine::GetState(State state) const {
  auto it = AllState_.find(state);
  return it == AllState_.end() ? nullptr : it->second.get();
}

}  // namespace dg
