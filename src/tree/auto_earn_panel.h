#pragma once
// AutoEarnPanel: the offer of the auto boost, opened by "AutoClick" when no free use is
// left. "BG/Button" asks for a rewarded video whose reward starts the boost (the stock is
// not touched) and closes the panel at once; "BG/Exit" closes it; "BG/Button/Text (1)"
// shows the stock of free auto-boost uses.
#include "panels/base_panel.h"

namespace dg {

class Button;
class Text;

class AutoEarnPanel final : public BasePanel {
 public:
  // Finds the widgets and wires the two buttons.
  void Awake() override;
  // At the first showing: registers the count text with the wallet.
  void OnEnable() override;

  Button* _btnAutoEarn = nullptr;
  Button* _btnExit = nullptr;
  Text* _txtAutoEarnCount = nullptr;
 private:
  bool registered_ = false;
};

}  // namespace dg
