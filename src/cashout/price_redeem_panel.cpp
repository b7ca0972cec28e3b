#include "cashout/price_redeem_panel.h"

#include "panels/balance_texts.h"
#include "panels/panel_manager.h"
#include "platform/engine/resources.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/find_widget.h"
#include "platform/engine/ui/text.h"

namespace dg {

namespace {
constexpr std::string_view kScreen = "PriceRedeemPanel";
}

void PriceRedeemPanel::Awake() {
  GameObject& self = gameObject();
  _btnExit = FindWidget<Button>(self, "BG/Exit", kScreen);
  FindBalanceTexts(self, kScreen, _txtPaypalShow, _txtDiamondShow);
  if (_btnExit) _btnExit->AddListener([this] { OnExit(); });
}

void PriceRedeemPanel::OnEnable() { ShowDollarsBySwitch(_txtPaypalShow); }

void PriceRedeemPanel::Start() { BindBalanceTexts(_txtPaypalShow, _txtDiamondShow); }

void PriceRedeemPanel::OnExit() { PanelManager::Instance()->PopPanel(UIPanelType::PrizeRedeem); }

}  // namespace dg
