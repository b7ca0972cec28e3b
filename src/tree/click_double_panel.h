#pragma once
// ClickDoublePanel: the offer of the double boost, opened by "ClickDouble" when no free use is
// left. "BG/Button" asks for a rewarded video whose reward starts the boost (the stock is
// not touched) and closes the panel at once; "BG/Exit" closes it; "BG/Button/Text (1)"
// shows the stock of free double-boost uses.
#include "panels/base_panel.h"

namespace dg {

class Button;
class Text;

class ClickDoublePanel final : public BasePanel {
 public:
  // Finds the widgets and wires the two buttons.
  void Awake() override;
  // At the first showing: registers the count text with the wallet.
  void OnEnable() override;

  Button* _btnClickDouble = nullptr;
  Button* _btnExit = nullptr;
  Text* _txtDoubleClickCount = nullptr;
 private:
  bool registered_ = false;
};

}  // namespace dg
