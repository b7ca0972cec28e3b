/*
 * Drives the state machine with states that record their enter, in and exit calls, then compares
 * the whole record, so a missing, extra or misplaced call fails. The fixture registers three
 * states that write to one shared log. SetDefaultState makes the first entry without an exit,
 * ChangeState exits the current state and enters the next, and UpdateState calls the current one.
 */
#include "core/state_machine.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace dg {
namespace {

// A state that writes what happens to it into a shared log, and may change state on entry.
class LoggingState final : public BaseState {
 public:
  LoggingState(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
  void EnterState() override {
    log_.push_back("enter " + name_);
    // Runs after the entry line is written, so whatever a nested change logs comes behind this
    // state's own "enter".
    if (onEnter) onEnter();
  }
  void InState() override { log_.push_back("in " + name_); }
  void ExitState() override { log_.push_back("exit " + name_); }
  std::function<void()> onEnter;

 private:
  std::string name_;
  // A reference, so the log has to outlive the state.
  std::vector<std::string>& log_;
};

class StateMachineTest : public ::testing::Test {
 protected:
  StateMachineTest() {
    auto menu = std::make_unique<LoggingState>("menu", log);
    auto game = std::make_unique<LoggingState>("game", log);
    auto midfield = std::make_unique<LoggingState>("midfield", log);
    // Taken before the move below hands the object to the machine; the pointer is good for as long
    // as the machine keeps the state.
    midfieldState = midfield.get();
    machine.RegisterState(State::MenuState, std::move(menu));
    machine.RegisterState(State::GameState, std::move(game));
    machine.RegisterState(State::MidfieldState, std::move(midfield));
  }
  // Declared before the machine, so it is destroyed after the states that refer to it.
  std::vector<std::string> log;
  StateMachine machine;
  LoggingState* midfieldState = nullptr;
};

TEST_F(StateMachineTest, StartsInTheMenuStateWithoutEnteringIt) {
  EXPECT_EQ(machine.CurState(), State::MenuState);
  EXPECT_TRUE(log.empty());
}

TEST_F(StateMachineTest, DefaultStateIsEnteredWithoutAnExit) {
  machine.SetDefaultState(State::GameState);
  EXPECT_EQ(machine.CurState(), State::GameState);
  EXPECT_EQ(log, (std::vector<std::string>{"enter game"}));
}

TEST_F(StateMachineTest, ChangeExitsThenEnters) {
  machine.SetDefaultState(State::MenuState);
  machine.ChangeState(State::GameState);
  EXPECT_EQ(log, (std::vector<std::string>{"enter menu", "exit menu", "enter game"}));
  EXPECT_EQ(machine.CurState(), State::GameState);
}

TEST_F(StateMachineTest, ChangeToTheCurrentStateIsIgnored) {
  machine.SetDefaultState(State::MenuState);
  // Drops "enter menu", so anything found afterwards could only come from the ignored change.
  log.clear();
  machine.ChangeState(State::MenuState);
  EXPECT_TRUE(log.empty());
}

TEST_F(StateMachineTest, NestedChangeFromAnEntryExitsTheStateAlreadyCurrent) {
  // Calls ChangeState from inside ChangeState. This works because midfield is already current when
  // its EnterState runs; were game still current, the inner call would be a change to the same
  // state and be ignored. The outer call must not set the state again afterwards.
  midfieldState->onEnter = [&] { machine.ChangeState(State::GameState); };
  machine.SetDefaultState(State::GameState);
  machine.ChangeState(State::MidfieldState);
  EXPECT_EQ(log,
            (std::vector<std::string>{"enter game", "exit game", "enter midfield", "exit midfield", "enter game"}));
  EXPECT_EQ(machine.CurState(), State::GameState);
}

TEST_F(StateMachineTest, UnregisteredStatesAreIgnored) {
  StateMachine empty;
  empty.SetDefaultState(State::GameState);
  // With no object registered for GameState the request is dropped, and the initial MenuState
  // value stays.
  EXPECT_EQ(empty.CurState(), State::MenuState);
  empty.ChangeState(State::GameState);
  empty.UpdateState();  // nothing registered: nothing to call
  EXPECT_EQ(empty.CurState(), State::MenuState);

  machine.SetDefaultState(State::MenuState);
  // No state is registered under 7. The change is refused before the exit, which is why the log
  // holds no "exit menu".
  machine.ChangeState(static_cast<State>(7));
  EXPECT_EQ(machine.CurState(), State::MenuState);
  EXPECT_EQ(log, (std::vector<std::string>{"enter menu"}));
}

TEST_F(StateMachineTest, SecondRegistrationKeepsTheFirstObject) {
  BaseState* first = machine.GetState(State::GameState);
  // The object passed here is not kept, so pointers to the first one stay valid and the log says
  // "enter game", not "enter other".
  machine.RegisterState(State::GameState, std::make_unique<LoggingState>("other", log));
  EXPECT_EQ(machine.GetState(State::GameState), first);
  machine.SetDefaultState(State::GameState);
  EXPECT_EQ(log, (std::vector<std::string>{"enter game"}));
}

TEST_F(StateMachineTest, UpdateCallsTheCurrentState) {
  machine.SetDefaultState(State::MenuState);
  machine.UpdateState();
  machine.ChangeState(State::GameState);
  machine.UpdateState();
  EXPECT_EQ(log, (std::vector<std::string>{"enter menu", "in menu", "exit menu", "enter game", "in game"}));
}

}  // namespace
}  // namespace dg
