#pragma once
// PaypalShow: on a PayPal balance display that carries a button. The display hides itself
// while the server switch is off; a tap opens the cash-out list.
#include "platform/engine/component.h"

namespace dg {

class Button;

class PaypalShow final : public Component {
 public:
  // The button on this object.
  Button* _btnPaypalPanel = nullptr;

  // Takes the button.
  void Awake() override;
  // Each showing: the display stays visible only while the server switch is on.
  void OnEnable() override;
  // Wires the tap: the "Paypal_homepage" event, then the redeem list.
  void Start() override;
};

}  // namespace dg
