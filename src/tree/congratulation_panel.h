#pragma once
// The shared behaviour of the two congratulation panels (CongratulationAutoPanel,
// CongratulationDoublePanel), which announce boost uses won on the lucky spin: each time
// the panel is shown its count text reads "x" followed by the charges won (WonBoostCharges), and
// its close control ("BG/Button", the panel's "OK") calls Hide(), which pops the panel.
// Both are built from one template, "Prefabs/Panel/CongratulationPanel", that each
// variant's template adds its own component to, with the count text "BG/Count".
#include "panels/panel_inputs.h"
#include "panels/panel_with_input.h"

namespace dg {

class Button;
class Text;

class CongratulationPanel : public PanelWithInput<WonBoostCharges> {
 public:
  static constexpr const char* kCloseButton = "BG/Button";

  // Pops this panel's own type.
  void Hide();

  // Finds the close control and wires it to Hide().
  void Awake() override;
  // Shows "x<charges>".
  void OnEnable() override;
  // The count text, set with the template ("_txtRewardCount").
  void Deserialize(const ComponentData& data) override;

  Text* _txtRewardCount = nullptr;

 private:
  Button* close_ = nullptr;
};

}  // namespace dg
