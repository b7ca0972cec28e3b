#pragma once
// WithdrawalHistoryPanel: the withdrawal history (UIPanelType Gift). Each showing first lets the
// records advance by elapsed time, then lists every record that is not "Normal" (a failed
// withdrawal) in the order the withdrawals were asked for: when, what ("Paypal 100") and
// its state. The list is not updated while the panel stays open.
#include "panels/base_panel.h"

namespace dg {

class Button;
class GameObject;
class RectTransform;
class Text;

class WithdrawalHistoryPanel final : public BasePanel {
 public:
  static constexpr const char* kRowTemplate = "Prefabs/BalanceItem";

  Button* _btnExit = nullptr;
  // The list's content: one row per shown record.
  RectTransform* _tfRecordParent = nullptr;
  Text* _txtPaypalShow = nullptr;
  Text* _txtDiamondShow = nullptr;
  // The hint shown while the list is empty ("BG/Empty"), if the template has one.
  GameObject* _goEmpty = nullptr;

  // Finds the widgets.
  void Awake() override;
  // Each showing: rebuilds the list from the records.
  void OnEnable() override;
  // Wires "Exit" and registers the balance displays.
  void Start() override;

 private:
  void ClearRows();
  void AddRow(const std::string& time, const std::string& gift, const std::string& status);
};

}  // namespace dg
