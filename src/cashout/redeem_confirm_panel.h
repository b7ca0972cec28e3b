#pragma once
// RedeemConfirmPanel: turns the choice made on the redeem list (a PayPal tier) or on the
// prize list (a gift card) into an order (panel type RedeemConfirmPanel). It shows the
// card and its value, asks for an e-mail address twice, checks it, takes the price —
// dollars for a PayPal tier; for a gift card the diamond price the prize list shows (twenty
// per dollar); 1000 diamonds for the value 1000 — appends the order's "Pending" record in the same store batch, and opens the
// redeem list again. The address is only checked: it is neither stored nor sent.
//
// Each failed check shows its tip and changes nothing; the inputs keep what they hold,
// also from one opening to the next. An address the player bound (services/bound_email.h)
// fills the inputs that are empty when the panel opens.
#include "panels/base_panel.h"
#include "services/exchange_type.h"

namespace dg {

class Button;
class Image;
class InputField;
class Text;

class RedeemConfirmPanel final : public BasePanel {
 public:
  Text* _txtRedeemValue = nullptr;             // "BG/CardValue"
  Image* _imgRedeemType = nullptr;             // "BG/CardType"
  InputField* _infRedeemEmail = nullptr;       // "BG/EmailInputField1"
  InputField* _infRedeemEmailAgain = nullptr;  // "BG/EmailInputField2"
  Button* _btnRedeemConfirm = nullptr;         // "BG/RedeemConfirm"
  Button* _btnExit = nullptr;                  // "BG/Exit"
  Text* _txtPaypalShow = nullptr;              // "PaypalShow/Paypal"
  Text* _txtDiamondShow = nullptr;             // "DiamondShow/Diamond"
  // The withdrawal being confirmed, taken from GameService at each opening.
  ExchangeType _RedeemType = ExchangeType::Paypal;
  int _iRedeemValue = 0;

  // The confirm button: checks, charges, records, then opens the redeem list (with cash-out
  // switched off, the prize list again: no PayPal order and no dollar screen then).
  void OnRedeemConfirm();
  // Closes the panel; no panel is open afterwards.
  void OnExit();
  void TransitionAnimation() override {}

  // Finds the widgets and wires the buttons.
  void Awake() override;
  // Each showing: the card picture and value of the hand-over from the list; the dollar
  // balance only while cash-out is switched on; the bound address in the empty inputs.
  void OnEnable() override;
  // Once: the balance texts follow the wallet.
  void Start() override;
};

}  // namespace dg
