/*
 * Looks up the balance texts and the buttons in Awake and wires them in Start, which relies on the
 * pointers Awake stored. A button is tested before it gets a listener, so a missing one costs only
 * its own action.
 */
#include "screens/set_panel.h"

#include "panels/balance_texts.h"
#include "panels/ui_manager.h"
#include "platform/engine/resources.h"
#include "platform/ui/button.h"
#include "platform/ui/find_widget.h"
#include "platform/ui/text.h"

namespace dg {

namespace {
constexpr std::string_view kScreen = "SetPanel";
}

void SetPanel::Awake() {
  GameObject& self = gameObject();
  FindBalanceTexts(self, kScreen, _txtPaypalShow, _txtDiamondShow);
  _btnGift = FindWidget<Button>(self, "Gift", kScreen);
  _btnBalance = FindWidget<Button>(self, "Balance", kScreen);
  _btnExit = FindWidget<Button>(self, "Exit", kScreen);
}

void SetPanel::Start() {
  // The history replaces this panel: closing it returns to the screen beneath.
  if (_btnGift) _btnGift->AddListener([] { UIManager::Instance()->PushPanel(UIPanelType::Gift); });
  // The manager is looked up at the press, so the listener holds no pointer to it.
  if (_btnExit) _btnExit->AddListener([] { UIManager::Instance()->PopPanel(UIPanelType::Set); });
  BindBalanceTexts(_txtPaypalShow, _txtDiamondShow);
}

}  // namespace dg
