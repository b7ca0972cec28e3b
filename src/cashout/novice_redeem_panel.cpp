/*
 * Shows the novice offer with the progress towards 1000 dollars and a countdown, and leads on to
 * binding an address or cashing out. Opening reloads the balance and the seconds left; from then
 * on a wallet listener moves the progress and Update runs the clock, closing the panel once it has
 * run out. The cash-out button charges nothing: it stores the choice in GameService and shows one
 * of the two sub-views.
 */
#include "cashout/novice_redeem_panel.h"

#include <algorithm>
#include <string>

#include "cashout/cashout_enums.h"
#include "cashout/exchange_order.h"
#include "panels/balance_texts.h"
#include "panels/panel_manager.h"
#include "platform/engine/component_data.h"
#include "platform/engine/resources.h"
#include "platform/engine/world.h"
#include "platform/log/log.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/find_widget.h"
#include "platform/engine/ui/slider.h"
#include "platform/engine/ui/text.h"
#include "services/balance_format.h"
#include "services/bound_email.h"
#include "services/game_service.h"
#include "services/novice_offer.h"
#include "services/player_service.h"
#include "services/stored_keys.h"
#include "services/number_format.h"

namespace dg {

namespace {
constexpr std::string_view kScreen = "NoviceRedeemPanel";
// Path of the slider below the panel; Awake also appends "/Process" to it to find the progress
// text.
constexpr char kItem[] = "BG/PaypalExchangeItem/NotCan/Processing/Slider";
}  // namespace

void NoviceRedeemPanel::Deserialize(const ComponentData& d) {
  d.Ref("SubPanelOne", bindView_);
  d.Ref("SubPanelTwo", cashOutView_);
}

void NoviceRedeemPanel::Awake() {
  GameObject& self = gameObject();
  _btnCashOut = FindWidget<Button>(self, "BG/Confirm", kScreen);
  _btnExit = FindWidget<Button>(self, "BG/Exit", kScreen);
  _sldSlider = FindWidget<Slider>(self, kItem, kScreen);
  _txtSliderShow = FindWidget<Text>(self, std::string(kItem) + "/Process", kScreen);
  _txtTimeShow = FindWidget<Text>(self, "BG/TimeShow", kScreen);
  FindBalanceTexts(self, kScreen, _txtPaypalShow, _txtDiamondShow);
  if (!bindView_ || !cashOutView_) log::Error("NoviceRedeemPanel: \"" + self.Path() + "\" lacks its sub-views");
  if (_btnCashOut) _btnCashOut->AddListener([this] { OnCashOut(); });
  if (_btnExit) _btnExit->AddListener([this] { OnExit(); });
}

void NoviceRedeemPanel::OnEnable() {
  if (!CashOutOpen(kScreen)) {
    gameObject().SetActive(false);
    return;
  }
  ShowProgress(PlayerService::Instance()->PaypalNum());
  // Taken afresh from the offer at each opening, so time that passed while the panel was hidden
  // counts too.
  _dTime = novice_offer::SecondsLeft();
  if (_dTime <= 0) {
    // No time left: the panel hides itself, which also takes it off the panel manager's stack.
    gameObject().SetActive(false);
    return;
  }
  ShowTime();
}

void NoviceRedeemPanel::Start() {
  BindBalanceTexts(_txtPaypalShow, _txtDiamondShow);
  // Dollars often land while the panel is open (a reward's icons are still flying when
  // play resumes and the offer opens): the progress follows the balance.
  ObjectRef alive = &gameObject();
  // The wallet may still hold this listener when the panel is gone, so `alive` is tested before
  // `this` is used.
  PlayerService::Instance()->PaypalNumAddListener([this, alive](float paypal) {
    if (alive) ShowProgress(paypal);
  });
}

void NoviceRedeemPanel::ShowProgress(float paypal) {
  if (_txtSliderShow)
    _txtSliderShow->SetText(FormatPaypal(paypal) + "/" + NumberFormat::Shown().Whole(kNoviceRedeemValue));
  // The slider takes a fraction: 250 dollars give 250 / 1000 = 0.25.
  if (_sldSlider) _sldSlider->SetValue(paypal / static_cast<float>(kNoviceRedeemValue));
}

void NoviceRedeemPanel::Update() {
  // Tested before the subtraction, so the frame that crosses the deadline still draws zero and the
  // next one closes the panel. With 0.01 seconds left and a frame of 0.02, _dTime becomes -0.01,
  // the clock shows zero, and the following Update pops the panel.
  if (_dTime <= 0) {
    PanelManager::Instance()->PopPanel(UIPanelType::NoviceRedeem);
    return;
  }
  _dTime -= world().deltaTime();
  ShowTime();
}

void NoviceRedeemPanel::ShowTime() {
  // The last frame may overshoot the deadline: the clock stops at zero.
  if (_txtTimeShow)
    _txtTimeShow->SetText(GameService::GetDateTimeFromTotalSeconds(static_cast<float>(std::max(_dTime, 0.0))));
}

void NoviceRedeemPanel::OnExit() { PanelManager::Instance()->PopPanel(UIPanelType::NoviceRedeem); }

void NoviceRedeemPanel::OnCashOut() {
  const exchange_order::Amount price{exchange_order::Currency::Dollars, kNoviceRedeemValue};
  if (!exchange_order::CanPay(price)) {
    PanelManager::Instance()->OpenTipPanel(exchange_order::NotEnoughTip(price.currency));
    return;
  }
  GameService* gs = GameService::Instance();
  gs->curExchangeType = ExchangeType::Paypal;
  gs->curExchangeValue = kNoviceRedeemValue;
  // Read once and used with opposite signs, so one sub-view is shown and the other hidden: binding
  // without an address, cash-out with one.
  const bool bound = bound_email::Bound();
  if (bindView_) bindView_->SetActive(!bound);
  if (cashOutView_) cashOutView_->SetActive(bound);
}

}  // namespace dg
