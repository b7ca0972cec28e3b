#pragma once
// NoviceCashOutView: the novice panel's cash-out view. It shows the bound address and cashes
// out the one-time novice order: 1000 dollars leave the wallet, the novice panel closes,
// the redeem list opens, the order's "Pending" record of 1000 is appended, the novice
// order is marked open ("process") and the list is opened once more so that it shows the
// novice row with the new order — in that order, and committed to the store as one batch.
// "Rebind" goes back to the binding view.
#include "platform/engine/component.h"

namespace dg {

class Button;
class GameObject;
class Text;

class NoviceCashOutView final : public Component {
 public:
  // Assigned in the template.
  Text* EmailShow = nullptr;
  Button* Exit = nullptr;
  Button* CashOut = nullptr;
  Button* Rebind = nullptr;
  GameObject* bindView_ = nullptr;

  // Hides this view.
  void OnExit();
  // Hides this view and shows the binding view.
  void OnRebind();
  // Creates the novice order (see above); tips when no address is bound or the dollars
  // are short.
  void OnCashOut();

  // Reads the references "EmailShow", "Exit", "CashOut", "Rebind", "SubPanelOne".
  void Deserialize(const ComponentData& data) override;
  // Wires the three buttons.
  void Awake() override;
  // Each showing: the bound address (empty when none).
  void OnEnable() override;
};

}  // namespace dg
