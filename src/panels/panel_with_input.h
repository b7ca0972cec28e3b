#pragma once
// A panel that is told what to show when it is opened: the opener hands it an `Input`
// (panels/panel_inputs.h) through PanelManager::PushPanel(type, input), which gives it to
// the panel just before the panel opens, so its OnEnable already reads it. A panel opened
// without one (PushPanel(type)) shows the default Input: nothing from an earlier opening is
// left over.
//
// The first push of a type creates its panel from the template, and the panel's Awake and
// OnEnable run inside that creation: a panel made while a push is handing over an input of
// its kind starts with it (CreatingWith).
#include <utility>
#include <variant>

#include "panels/base_panel.h"
#include "panels/panel_inputs.h"

namespace dg {

// The input of the push whose panel is being created now; nullptr outside that creation.
// Main thread only.
const PanelInput*& PanelInputOfCreation();

// Sets PanelInputOfCreation for its lifetime.
class CreatingWith {
 public:
  explicit CreatingWith(const PanelInput& input) : previous_(PanelInputOfCreation()) {
    PanelInputOfCreation() = &input;
  }
  ~CreatingWith() { PanelInputOfCreation() = previous_; }
  CreatingWith(const CreatingWith&) = delete;
  CreatingWith& operator=(const CreatingWith&) = delete;

 private:
  const PanelInput* previous_;
};

template <class InputType>
class PanelWithInput : public BasePanel {
 public:
  using Input = InputType;

  PanelWithInput() {
    if (const PanelInput* creation = PanelInputOfCreation())
      if (const Input* given = std::get_if<Input>(creation)) input_ = *given;
  }

  // What the opener handed over at this opening.
  const Input& input() const { return input_; }
  void Receive(Input input) { input_ = std::move(input); }
  void ForgetInput() override { input_ = Input{}; }

 private:
  Input input_{};
};

}  // namespace dg
