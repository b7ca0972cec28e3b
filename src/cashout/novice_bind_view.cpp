/*
 * Takes the player from typing an address to the cash-out view. OnGo checks the two inputs first
 * and the balance second, stopping at the first failure with a tip; it only tests the 1000 dollars
 * and takes none.
 */
#include "cashout/novice_bind_view.h"

#include "cashout/cashout_enums.h"
#include "cashout/email_check.h"
#include "cashout/exchange_order.h"
#include "panels/panel_manager.h"
#include "platform/engine/component_data.h"
#include "platform/engine/game_object.h"
#include "platform/engine/resources.h"
#include "platform/log/log.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/input_field.h"
#include "services/bound_email.h"
#include "services/player_service.h"

namespace dg {

void NoviceBindView::Deserialize(const ComponentData& d) {
  d.Ref("Exit", Exit);
  d.Ref("Go", Go);
  d.Ref("Email", Email);
  d.Ref("EmailConfirm", EmailConfirm);
  d.Ref("SubPanelTwo", cashOutView_);
}

void NoviceBindView::Awake() {
  if (!Email || !EmailConfirm || !cashOutView_)
    log::Error("NoviceBindView: \"" + gameObject().Path() + "\" lacks Email, EmailConfirm or SubPanelTwo");
  if (Exit) Exit->AddListener([this] { OnExit(); });
  if (Go) Go->AddListener([this] { OnGo(); });
}

void NoviceBindView::OnExit() { gameObject().SetActive(false); }

void NoviceBindView::OnGo() {
  PanelManager* ui = PanelManager::Instance();
  const std::string address = Email ? Email->text() : std::string();
  // A missing input counts as empty text. The tip outlives the temporary string passed here
  // because EmailPairTip returns views of literals, not of its arguments.
  const std::string_view tip = EmailPairTip(address, EmailConfirm ? EmailConfirm->text() : std::string());
  if (!tip.empty()) {
    ui->OpenTipPanel(std::string(tip));
    return;
  }
  const exchange_order::Amount price{exchange_order::Currency::Dollars, kNoviceRedeemValue};
  if (!exchange_order::CanPay(price)) {
    ui->OpenTipPanel(exchange_order::NotEnoughTip(price.currency));
    return;
  }
  // Binding comes before the cash-out view is shown, since that view reads the bound address in
  // its OnEnable.
  bound_email::Bind(address);
  gameObject().SetActive(false);
  if (cashOutView_) cashOutView_->SetActive(true);
}

}  // namespace dg
