#include "puzzle/level_select_panel.h"

#include "panels/ui_manager.h"
#include "platform/engine/resources.h"
#include "platform/ui/button.h"
#include "platform/ui/find_widget.h"
#include "platform/ui/text.h"
#include "services/balance_format.h"
#include "services/game_service.h"
#include "services/player_service.h"

namespace dg {

namespace {
constexpr const char* kScreen = "LevelSelectPanel";
}

void LevelSelectPanel::Awake() {
  GameObject& self = gameObject();
  _btnExit = FindWidget<Button>(self, "Exit", kScreen);
  _txtPaypalShow = FindWidget<Text>(self, "PaypalShow/Paypal", kScreen);
  _txtDiamondShow = FindWidget<Text>(self, "DiamondShow/Diamond", kScreen);
}

void LevelSelectPanel::Start() {
  if (_btnExit)
    _btnExit->AddListener([] {
      if (UIManager* ui = UIManager::Instance()) ui->PopPanel(UIPanelType::LevelSelect);
    });
  // The wallet never drops a listener and outlives the panel: each checks the panel is there.
  ObjectRef alive = &gameObject();
  PlayerService* wallet = PlayerService::Instance();
  wallet->PaypalNumAddListener([this, alive](float paypal) {
    if (alive && _txtPaypalShow) _txtPaypalShow->SetText(FormatPaypal(paypal));
  });
  wallet->DiamondNumAddListener([this, alive](int diamonds) {
    if (alive && _txtDiamondShow) _txtDiamondShow->SetText(FormatDiamonds(diamonds));
  });
  if (_txtPaypalShow)
    if (GameObject* display = _txtPaypalShow->gameObject().parent())
      display->SetActive(GameService::Instance()->ServerConfig);
}

}  // namespace dg
