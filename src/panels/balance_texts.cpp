/*
 * Looks up a panel's two balance texts and ties them to the player's wallet, so that a change of
 * balance rewrites the text without the panel's help.
 */
#include "panels/balance_texts.h"

#include "platform/engine/game_object.h"
#include "platform/ui/find_widget.h"
#include "platform/ui/text.h"
#include "services/balance_format.h"
#include "services/player_service.h"

namespace dg {

void FindBalanceTexts(GameObject& root, std::string_view screen, Text*& paypal, Text*& diamonds) {
  paypal = FindWidget<Text>(root, "PaypalShow/Paypal", screen);
  diamonds = FindWidget<Text>(root, "DiamondShow/Diamond", screen);
}

void BindBalanceTexts(Text* paypal, Text* diamonds) {
  PlayerService* wallet = PlayerService::Instance();
  if (paypal) {
    // Tracks the text's object, so the listener can test it before using the raw text pointer,
    // which dangles once the object is destroyed.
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
