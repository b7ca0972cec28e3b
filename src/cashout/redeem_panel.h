#pragma once
// RedeemPanel: the cash-out screen for the PayPal balance (panel type Redeem). It holds
// one PaypalExchangeItem row per withdrawal tier under "BG/Scroll View/Viewport/Content",
// and the novice order's row "PaypalExchangeItem (5)", shown only while that order is
// open ("NoviceRewardsState" = "process"). "BG/Balance" opens the balance and withdrawal
// history in its place; "BG/Exit" closes it.
#include "panels/base_panel.h"

namespace dg {

class Button;
class GameObject;
class Text;

class RedeemPanel final : public BasePanel {
 public:
  Button* _btnBalance = nullptr;
  Button* _btnExit = nullptr;
  Text* _txtPaypalShowContent = nullptr;  // "BG/PaypalShow": the balance in the card
  Text* _txtPaypalShow = nullptr;         // "PaypalShow/Paypal"
  Text* _txtDiamondShow = nullptr;        // "DiamondShow/Diamond"
  GameObject* _goNoviceRewards = nullptr;

  // Closes the list.
  void OnExit();
  // The history replaces the list.
  void OnOpenExchangeRecordPanel();
  void TransitionAnimation() override {}

  // Finds the widgets and wires the two buttons.
  void Awake() override;
  // Each showing: the novice row is visible exactly while the novice order is open.
  void OnEnable() override;
  // Once: the balance texts follow the wallet.
  void Start() override;
};

}  // namespace dg
