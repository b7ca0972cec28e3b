/*
 * Checks the cash-out switch whenever the object is enabled, and wires the tap in Start to the
 * button that Awake took. A display without a button still hides itself but answers no tap.
 */
#include "screens/paypal_show.h"

#include "panels/panel_manager.h"
#include "platform/analytics/analytics.h"
#include "platform/engine/game_object.h"
#include "platform/engine/resources.h"
#include "platform/host/host.h"
#include "platform/engine/ui/button.h"
#include "services/cash_out_switch.h"

namespace dg {

void PaypalShow::Awake() { _btnPaypalPanel = gameObject().GetComponent<Button>(); }

void PaypalShow::OnEnable() {
  if (!CashOutSwitch::IsOn()) gameObject().SetActive(false);
}

void PaypalShow::Start() {
  if (!_btnPaypalPanel) return;
  _btnPaypalPanel->AddListener([] {
    host().Stats().Event("Paypal_homepage");
    PanelManager::Instance()->PushPanel(UIPanelType::Redeem);
  });
}

}  // namespace dg
