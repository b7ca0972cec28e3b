#pragma once
// A state of the game scene's state machine: a plain object owned by the machine, not a
// scene object; it gets no engine calls of its own.
namespace dg {

class BaseState {
 public:
  virtual ~BaseState() = default;
  // Called when the machine enters this state, after the current state was updated: an
  // EnterState may itself change the state.
  virtual void EnterState() = 0;
  // Called once per frame while this is the current state.
  virtual void InState() = 0;
  // Called when the machine leaves this state, before the new one is entered.
  virtual void ExitState() = 0;
};

}  // namespace dg
