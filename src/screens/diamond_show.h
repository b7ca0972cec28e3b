#pragma once
// DiamondShow: on a diamond balance display that carries a button. While the server
// switch is on, a tap opens the gift-card exchange; with it off the tap does nothing.
#include "platform/engine/component.h"

namespace dg {

class Button;

class DiamondShow final : public Component {
 public:
  // The button on this object.
  Button* _btnDiamondPanel = nullptr;

  // Takes the button.
  void Awake() override;
  // Wires the tap, if the server switch is on.
  void Start() override;
};

}  // namespace dg
