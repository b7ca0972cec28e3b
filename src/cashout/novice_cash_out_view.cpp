#include "cashout/novice_cash_out_view.h"

#include "cashout/cashout_enums.h"
#include "cashout/exchange_order.h"
#include "panels/panel_manager.h"
#include "platform/locale/catalogue.h"
#include "platform/engine/component_data.h"
#include "platform/engine/game_object.h"
#include "platform/engine/resources.h"
#include "platform/log/log.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/text.h"
#include "services/withdrawal_order.h"
#include "services/bound_email.h"
#include "services/player_service.h"
#include "services/saved_game.h"

namespace dg {

void NoviceCashOutView::Deserialize(const ComponentData& d) {
  d.Ref("EmailShow", EmailShow);
  d.Ref("Exit", Exit);
  d.Ref("CashOut", CashOut);
  d.Ref("Rebind", Rebind);
  d.Ref("SubPanelOne", bindView_);
}

void NoviceCashOutView::Awake() {
  if (!EmailShow || !bindView_)
    log::Error("NoviceCashOutView: \"" + gameObject().Path() + "\" lacks EmailShow or SubPanelOne");
  if (Exit) Exit->AddListener([this] { OnExit(); });
  if (CashOut) CashOut->AddListener([this] { OnCashOut(); });
  if (Rebind) Rebind->AddListener([this] { OnRebind(); });
}

void NoviceCashOutView::OnEnable() {
  if (EmailShow) EmailShow->SetText(bound_email::Address());
}

void NoviceCashOutView::OnExit() { gameObject().SetActive(false); }

void NoviceCashOutView::OnRebind() {
  gameObject().SetActive(false);
  if (bindView_) bindView_->SetActive(true);
}

void NoviceCashOutView::OnCashOut() {
  PanelManager* ui = PanelManager::Instance();
  if (!EmailShow || EmailShow->text().empty()) {
    ui->OpenTipPanel(N_("Please bind the mailbox first"));
    return;
  }
  // The novice order is paid in dollars here, whatever the confirmation would charge.
  const exchange_order::Amount price{exchange_order::Currency::Dollars, kNoviceRedeemValue};
  if (!exchange_order::CanPay(price)) {
    ui->OpenTipPanel(exchange_order::NotEnoughTip(price.currency));
    return;
  }
  // One batch around the whole sequence: the dollars, the record and "process" commit
  // together, and the screens change in between exactly as they always have.
  saved_game::InOneCommit([&] {
    withdrawal_order::Debit(price);
    gameObject().SetActive(false);
    ui->PopPanel(UIPanelType::NoviceRedeem);
    ui->PushPanel(UIPanelType::Redeem);
    withdrawal_order::Record(ExchangeType::Paypal, kNoviceRedeemValue);  // also stores "process"
    // The list is open: it is hidden and shown again, now with the novice row and its order.
    ui->PushPanel(UIPanelType::Redeem);
  });
}

}  // namespace dg
