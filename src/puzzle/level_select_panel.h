#pragma once
// LevelSelectPanel: the level-select screen — the recycling list of rows (ScrollMove),
// the balance displays and "Exit". The PayPal display ("PaypalShow") is hidden while the
// server switch is off.
#include "panels/base_panel.h"

namespace dg {

class Button;
class Text;

class LevelSelectPanel final : public BasePanel {
 public:
  Button* _btnExit = nullptr;
  Text* _txtPaypalShow = nullptr;
  Text* _txtDiamondShow = nullptr;

  // Finds the widgets.
  void Awake() override;
  // Wires "Exit", shows the balances (kept current by the wallet's listeners) and hides
  // the PayPal display while the switch is off.
  void Start() override;
};

}  // namespace dg
