#include "panels/balance_texts.h"

#include <string>

#include "platform/engine/game_object.h"
#include "platform/log/log.h"
#include "platform/ui/find_widget.h"
#include "platform/ui/text.h"
#include "services/balance_format.h"
#include "services/game_service.h"
#include "services/player_service.h"

namespace dg {

void FindBalanceTexts(GameObject& root, std::string_view screen, Text*& paypal, Text*& diamonds) {
  paypal = FindWidget<Text>(root, "PaypalShow/Paypal", screen);
  diamonds = FindWidget<Text>(root, "DiamondShow/Diamond", screen);
}

void ShowDollarsBySwitch(Text* paypal) {
  if (!paypal) return;
  if (GameObject* display = paypal->gameObject().parent()) display->SetActive(GameService::Instance()->ServerConfig);
}

bool CashOutOpen(std::string_view screen) {
  if (GameService::Instance()->ServerConfig) return true;
  log::Warning(std::string(screen) + ": cash-out is switched off; the dollar screens stay closed");
  return false;
}

void BindBalanceTexts(Text* paypal, Text* diamonds) {
  PlayerService* wallet = PlayerService::Instance();
  if (paypal) {
    ObjectRef alive = &paypal->gameObject();
    wallet->PaypalNumAddListener([alive, paypal](float value) {
      if (alive) paypal->SetText(FormatPaypal(value));
    });
  }
  if (diamonds) {
    ObjectRef alive = &diamonds->gameObject();
    wallet->DiamondNumAddListener([alive, diamonds](int value) {
      if (alive) diamonds->SetText(FormatDiamonds(value));
    });
  }
}

}  // namespace dg
