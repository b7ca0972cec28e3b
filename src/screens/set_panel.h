#pragma once
// SetPanel: the settings panel, opened from the start menu. It shows the two balances and
// leads to the withdrawal history ("Gift"), which replaces it. "Balance" is a plain box
// holding the balances: nothing is wired to it. No button plays a sound.
#include "panels/base_panel.h"

namespace dg {

class Button;
class Text;

class SetPanel final : public BasePanel {
 public:
  Text* _txtPaypalShow = nullptr;
  Text* _txtDiamondShow = nullptr;
  Button* _btnGift = nullptr;
  Button* _btnBalance = nullptr;
  Button* _btnExit = nullptr;

  // Finds the widgets.
  void Awake() override;
  // Wires "Gift" and "Exit" and registers the balance displays.
  void Start() override;
};

}  // namespace dg
