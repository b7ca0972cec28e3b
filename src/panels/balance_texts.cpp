/*
 * FindBalanceTexts fills the pointers that the Bind functions take; from then on the wallet calls
 * a listener with each new value, which is formatted and written to the text. The cash-out switch
 * is read afresh at every call, so the dollar displays follow it only when a caller asks again.
 */
#include "panels/balance_texts.h"

#include <string>

#include "platform/engine/game_object.h"
#include "platform/log/log.h"
#include "platform/engine/ui/find_widget.h"
#include "platform/engine/ui/text.h"
#include "services/balance_format.h"
#include "services/cash_out_switch.h"
#include "services/game_service.h"
#include "services/number_format.h"
#include "services/player_service.h"

namespace dg {

void FindBalanceTexts(GameObject& root, std::string_view screen, Text*& paypal, Text*& diamonds) {
  paypal = FindWidget<Text>(root, "PaypalShow/Paypal", screen);
  diamonds = FindWidget<Text>(root, "DiamondShow/Diamond", screen);
}

void ShowDollarsBySwitch(Text* paypal) {
  if (!paypal) return;
  if (GameObject* display = paypal->gameObject().parent()) display->SetActive(CashOutSwitch::IsOn());
}

bool CashOutOpen(std::string_view screen) {
  if (CashOutSwitch::IsOn()) return true;
  log::Warning(std::string(screen) + ": cash-out is switched off; the dollar screens stay closed");
  return false;
}

namespace {

void BindPaypalText(Text* paypal, std::string (*format)(float)) {
  if (!paypal) return;
  // The wallet may call back after the text's scene is gone, so the listener tests the object
  // reference before it touches the raw text pointer, which would dangle by then.
  ObjectRef alive = &paypal->gameObject();
  PlayerService::Instance()->PaypalNumAddListener([alive, paypal, format](float value) {
    if (alive) paypal->SetText(format(value));
  });
}

}  // namespace

void BindMoneyText(Text* paypal) {
  // Shown() is asked again for every value, not once at binding.
  BindPaypalText(paypal, [](float value) { return NumberFormat::Shown().Money(value); });
}

void BindBalanceTexts(Text* paypal, Text* diamonds) {
  PlayerService* wallet = PlayerService::Instance();
  BindPaypalText(paypal, FormatPaypal);
  if (diamonds) {
    ObjectRef alive = &diamonds->gameObject();
    wallet->DiamondNumAddListener([alive, diamonds](int value) {
      if (alive) diamonds->SetText(FormatDiamonds(value));
    });
  }
}

}  // namespace dg
