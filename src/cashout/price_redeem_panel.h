#pragma once
// PriceRedeemPanel: the prize list, gift cards for diamonds (panel type PrizeRedeem). Each
// card is a DiamondExchangeItem; the panel itself only shows the balances and closes.
#include "panels/base_panel.h"

namespace dg {

class Button;
class Text;

class PriceRedeemPanel final : public BasePanel {
 public:
  Button* _btnExit = nullptr;       // "BG/Exit"
  Text* _txtPaypalShow = nullptr;   // "PaypalShow/Paypal"
  Text* _txtDiamondShow = nullptr;  // "DiamondShow/Diamond"

  // Closes the list.
  void OnExit();
  void TransitionAnimation() override {}

  // Finds the widgets and wires the exit button.
  void Awake() override;
  // Each opening: the dollar balance shows only while cash-out is switched on.
  void OnEnable() override;
  // Once: the balance texts follow the wallet.
  void Start() override;
};

}  // namespace dg
