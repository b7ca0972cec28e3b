#pragma once
// NoviceBindView: the novice panel's binding view. The player types an e-mail address twice;
// with a well-formed address, the same in both inputs, and at least 1000 dollars, the
// address is stored as the install's bound address and the cash-out view (NoviceCashOutView)
// takes this view's place. Each failed check shows its tip and stores nothing.
#include "platform/engine/component.h"

namespace dg {

class Button;
class GameObject;
class InputField;

class NoviceBindView final : public Component {
 public:
  // Assigned in the template.
  Button* Exit = nullptr;
  Button* Go = nullptr;
  InputField* Email = nullptr;
  InputField* EmailConfirm = nullptr;
  GameObject* cashOutView_ = nullptr;

  // Hides this view.
  void OnExit();
  // Binds the address (checks above).
  void OnGo();

  // Reads the references "Exit", "Go", "Email", "EmailConfirm", "SubPanelTwo".
  void Deserialize(const ComponentData& data) override;
  // Wires the two buttons.
  void Awake() override;
};

}  // namespace dg
