#include "cashout/redeem_confirm_panel.h"

#include <string>

#include "cashout/card_picture.h"
#include "cashout/email_check.h"
#include "cashout/exchange_order.h"
#include "panels/balance_texts.h"
#include "platform/engine/game_object.h"
#include "panels/panel_manager.h"
#include "platform/engine/resources.h"
#include "platform/log/log.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/find_widget.h"
#include "platform/engine/ui/image.h"
#include "platform/engine/ui/input_field.h"
#include "platform/engine/ui/text.h"
#include "services/withdrawal_order.h"
#include "services/bound_email.h"
#include "services/cash_out_switch.h"
#include "services/number_format.h"

namespace dg {

namespace {
constexpr std::string_view kScreen = "RedeemConfirmPanel";

const std::string& InputText(const InputField* field) {
  static const std::string kNone;
  return field ? field->text() : kNone;
}
}  // namespace

void RedeemConfirmPanel::Awake() {
  GameObject& self = gameObject();
  _txtRedeemValue = FindWidget<Text>(self, "BG/CardValue", kScreen);
  _imgRedeemType = FindWidget<Image>(self, "BG/CardType", kScreen);
  _infRedeemEmail = FindWidget<InputField>(self, "BG/EmailInputField1", kScreen);
  _infRedeemEmailAgain = FindWidget<InputField>(self, "BG/EmailInputField2", kScreen);
  _btnRedeemConfirm = FindWidget<Button>(self, "BG/RedeemConfirm", kScreen);
  _btnExit = FindWidget<Button>(self, "BG/Exit", kScreen);
  FindBalanceTexts(self, kScreen, _txtPaypalShow, _txtDiamondShow);
  if (_btnRedeemConfirm) _btnRedeemConfirm->AddListener([this] { OnRedeemConfirm(); });
  if (_btnExit) _btnExit->AddListener([this] { OnExit(); });
}

void RedeemConfirmPanel::OnEnable() {
  _RedeemType = input().type;
  if (_imgRedeemType) ShowCardPicture(*_imgRedeemType, _RedeemType, kScreen);
  _iRedeemValue = input().value;
  if (_txtRedeemValue) _txtRedeemValue->SetText(NumberFormat::Shown().MoneyWhole(_iRedeemValue));
  ShowDollarsBySwitch(_txtPaypalShow);
  // An address the player bound is not asked for again: it fills the empty inputs (what the
  // player typed stays).
  if (bound_email::Bound())
    for (InputField* field : {_infRedeemEmail, _infRedeemEmailAgain})
      if (field && field->text().empty()) field->SetText(bound_email::Address());
  // "The order then waits in your cash-out list": only while there is one to go to.
  if (GameObject* note = gameObject().Find("BG/Note")) note->SetActive(CashOutSwitch::IsOn());
}

void RedeemConfirmPanel::Start() { BindBalanceTexts(_txtPaypalShow, _txtDiamondShow); }

void RedeemConfirmPanel::OnRedeemConfirm() {
  PanelManager* ui = PanelManager::Instance();
  const std::string_view tip = EmailPairTip(InputText(_infRedeemEmail), InputText(_infRedeemEmailAgain));
  if (!tip.empty()) {
    ui->OpenTipPanel(std::string(tip));
    return;
  }
  if (_iRedeemValue <= 0) {
    // Only a list hands over a choice; without one there is nothing to order.
    log::Error(std::string(kScreen) + ": no withdrawal to confirm (value " + std::to_string(_iRedeemValue) + ")");
    return;
  }
  // A PayPal order is a dollar screen's: none while cash-out is switched off.
  if (_RedeemType == ExchangeType::Paypal && !CashOutOpen(kScreen)) {
    ui->PopPanel(UIPanelType::RedeemConfirmPanel);
    return;
  }
  // A gift card costs the diamonds its card on the prize list shows.
  const exchange_order::Amount price = exchange_order::Price(_RedeemType, _iRedeemValue);
  if (!exchange_order::CanPay(price)) {
    ui->OpenTipPanel(exchange_order::NotEnoughTip(price.currency));
    return;
  }
  withdrawal_order::Place(_RedeemType, _iRedeemValue, price);
  // The list replaces the confirmation and shows the new order; with cash-out switched off
  // the prize list the card came from does, its progress counted afresh.
  ui->PushPanel(CashOutSwitch::IsOn() ? UIPanelType::Redeem : UIPanelType::PrizeRedeem);
}

void RedeemConfirmPanel::OnExit() { PanelManager::Instance()->PopPanel(UIPanelType::RedeemConfirmPanel); }

}  // namespace dg
