#pragma once
// DiamondExchangeItem: one gift card of the prize list — its picture, its face value and
// the player's progress towards its diamond price, twenty diamonds per dollar. Tapping a
// card the player can afford hands it to the confirmation, which charges that same diamond
// price; otherwise the tip "You don't have enough diamonds". The progress text is
// computed at each opening of the list, not while it stays open.
//
// Template fields: "Type" (an ExchangeType name such as "Amazon", or its number) and
// "Num" (a denomination name such as "Standard_50", or its face value); a card without a
// denomination is a 100-dollar card. Children "TypeSprite", "Price", "Process"; the
// Button is on the card itself.
#include "cashout/cashout_enums.h"
#include "platform/engine/component.h"

namespace dg {

class Button;
class Image;
class Text;

class DiamondExchangeItem final : public Component {
 public:
  ExchangeType Type = ExchangeType::PS;
  ExchangeDiamondNum Num = ExchangeDiamondNum::Standard_100;

  Image* _imgType = nullptr;    // "TypeSprite"
  Text* _txtPrice = nullptr;    // "Price"
  Text* _txtProcess = nullptr;  // "Process"
  Button* _btnExchange = nullptr;

  // The card's button (see above).
  void Exchange();

  void Deserialize(const ComponentData& data) override;
  // Finds the widgets and wires the button.
  void Awake() override;
  // Each showing: the diamonds held against the price ("1350/2000").
  void OnEnable() override;
  // Once: the card picture and "$" with the face value.
  void Start() override;
};

}  // namespace dg
