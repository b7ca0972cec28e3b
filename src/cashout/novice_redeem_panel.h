#pragma once
// NoviceRedeemPanel: the one-time offer of a 1000-dollar withdrawal, open until the
// deadline stored under "NoviceRewards" (panel type NoviceRedeem). It shows how far the
// PayPal balance is from 1000 dollars and the time left, counted down on frame time from
// the stored deadline at every opening; once no time is left it closes itself. "BG/Confirm"
// leads into the cash-out: the binding view (NoviceBindView) when no address is bound, the
// cash-out view (NoviceCashOutView) when one is.
//
// The progress shows the current balance as every balance is shown ("296.13/1000") and
// follows it while the panel is open. An empty or unreadable deadline counts as no time
// left (logged).
#include "panels/base_panel.h"

namespace dg {

class Button;
class GameObject;
class Slider;
class Text;

class NoviceRedeemPanel final : public BasePanel {
 public:
  Button* _btnCashOut = nullptr;    // "BG/Confirm"
  Button* _btnExit = nullptr;       // "BG/Exit"
  Slider* _sldSlider = nullptr;     // "BG/PaypalExchangeItem/NotCan/Processing/Slider"
  Text* _txtSliderShow = nullptr;   // "BG/PaypalExchangeItem/NotCan/Processing/Slider/Process"
  Text* _txtTimeShow = nullptr;     // "BG/TimeShow"
  Text* _txtPaypalShow = nullptr;   // "PaypalShow/Paypal"
  Text* _txtDiamondShow = nullptr;  // "DiamondShow/Diamond"
  // Seconds left until the deadline.
  double _dTime = 0;
  // The two sub-views, children of this panel, assigned in the template.
  GameObject* bindView_ = nullptr;
  GameObject* cashOutView_ = nullptr;

  // "BG/Confirm": with 1000 dollars, hands the novice order over and shows a sub-view;
  // otherwise the tip "You don't have enough dollars".
  void OnCashOut();
  // "BG/Exit": closes the panel.
  void OnExit();

  // Reads the references "SubPanelOne" and "SubPanelTwo".
  void Deserialize(const ComponentData& data) override;
  // Finds the widgets and wires the buttons.
  void Awake() override;
  // Each showing: progress, and the time left from the stored deadline; none left: the
  // panel hides itself at once, and so is no longer the manager's open panel.
  void OnEnable() override;
  // Once: the balance texts and the progress follow the wallet.
  void Start() override;
  // Each frame while shown: counts down, and closes the panel when no time is left.
  void Update() override;

 private:
  void ShowProgress(float paypal);
  void ShowTime();
};

}  // namespace dg
