#include "cashout/redeem_panel.h"

#include <string>

#include "panels/balance_texts.h"
#include "panels/panel_manager.h"
#include "platform/engine/resources.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/find_widget.h"
#include "platform/engine/ui/text.h"
#include "services/novice_offer.h"

namespace dg {

namespace {
constexpr std::string_view kScreen = "RedeemPanel";
}

void RedeemPanel::Awake() {
  GameObject& self = gameObject();
  _btnBalance = FindWidget<Button>(self, "BG/Balance", kScreen);
  _btnExit = FindWidget<Button>(self, "BG/Exit", kScreen);
  _txtPaypalShowContent = FindWidget<Text>(self, "BG/PaypalShow", kScreen);
  FindBalanceTexts(self, kScreen, _txtPaypalShow, _txtDiamondShow);
  _goNoviceRewards = FindChild(self, "BG/Scroll View/Viewport/Content/PaypalExchangeItem (5)", kScreen);
  if (_btnBalance) _btnBalance->AddListener([this] { OnOpenExchangeRecordPanel(); });
  if (_btnExit) _btnExit->AddListener([this] { OnExit(); });
}

void RedeemPanel::OnEnable() {
  // The list is all dollars: with cash-out switched off it hides itself as it opens, which
  // also takes it off the panel manager's stack.
  if (!CashOutOpen(kScreen)) {
    gameObject().SetActive(false);
    return;
  }
  if (!_goNoviceRewards) return;
  _goNoviceRewards->SetActive(novice_offer::OrderWaiting());
}

void RedeemPanel::Start() {
  BindMoneyText(_txtPaypalShowContent);
  BindBalanceTexts(_txtPaypalShow, _txtDiamondShow);
}

void RedeemPanel::OnExit() { PanelManager::Instance()->PopPanel(UIPanelType::Redeem); }

void RedeemPanel::OnOpenExchangeRecordPanel() { PanelManager::Instance()->PushPanel(UIPanelType::Gift); }

}  // namespace dg
