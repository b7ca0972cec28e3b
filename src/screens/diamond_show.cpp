/*
 * Awake stores the button that Start then wires to push the PrizeRedeem panel; without a button or
 * with the switch off, no listener is added.
 */
#include "screens/diamond_show.h"

#include "panels/panel_manager.h"
#include "platform/engine/game_object.h"
#include "platform/engine/resources.h"
#include "platform/engine/ui/button.h"
#include "services/cash_out_switch.h"

namespace dg {

void DiamondShow::Awake() { _btnDiamondPanel = gameObject().GetComponent<Button>(); }

void DiamondShow::Start() {
  if (!_btnDiamondPanel || !CashOutSwitch::IsOn()) return;
  _btnDiamondPanel->AddListener([] { PanelManager::Instance()->PushPanel(UIPanelType::PrizeRedeem); });
}

}  // namespace dg
