/*
 * Runs one gift card of the prize list, from its template fields to the tap that opens the
 * confirmation. Type and Num are read once and settle the picture, the price and the diamonds
 * required, while the player's diamonds are read again at each showing and at the tap. No diamonds
 * are taken here: the choice is only passed on.
 */
#include "cashout/diamond_exchange_item.h"

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "cashout/card_picture.h"
#include "panels/panel_manager.h"
#include "platform/locale/catalogue.h"
#include "platform/engine/component_data.h"
#include "platform/engine/game_object.h"
#include "platform/engine/resources.h"
#include "platform/log/log.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/find_widget.h"
#include "platform/engine/ui/image.h"
#include "platform/engine/ui/text.h"
#include "services/game_service.h"
#include "services/player_service.h"
#include "services/number_format.h"

namespace dg {

namespace {
constexpr std::string_view kScreen = "DiamondExchangeItem";

// Gives a field's value for an error text: a string as it is, anything else as JSON, so the number
// 75 reads 75.
std::string FieldText(const nlohmann::json& j) { return j.is_string() ? j.get<std::string>() : j.dump(); }
}  // namespace

// Each field may be a name or an integer. Any other value, such as 1.5 or null, leaves the
// optional empty, which logs an error and keeps the member's default.
void DiamondExchangeItem::Deserialize(const ComponentData& d) {
  const nlohmann::json& fields = d.fields();
  const std::string where = std::string(kScreen) + " on \"" + gameObject().Path() + "\": ";
  if (fields.contains("Type")) {
    const nlohmann::json& j = fields["Type"];
    std::optional<ExchangeType> type;
    if (j.is_string()) type = ParseExchangeType(j.get<std::string>());
    if (j.is_number_integer()) {
      int v = j.get<int>();
      // The range is checked before the cast, so a number outside the list cannot become an
      // ExchangeType.
      if (v >= 0 && v < kExchangeTypeCount) type = static_cast<ExchangeType>(v);
    }
    if (type) Type = *type;
    else log::Error(where + "\"Type\" " + FieldText(j) + " is not a card type (Paypal … Google)");
  }
  if (fields.contains("Num")) {
    const nlohmann::json& j = fields["Num"];
    std::optional<ExchangeDiamondNum> num;
    if (j.is_string()) num = ParseExchangeDiamondNum(j.get<std::string>());
    // Only a listed face value is accepted: 50 gives Standard_50, while 75 gives nothing and the
    // card keeps its default.
    if (j.is_number_integer()) num = DiamondNumFromValue(j.get<int>());
    if (num) Num = *num;
    else
      log::Error(where + "\"Num\" " + FieldText(j) +
                 " is not a denomination (Standard_50 … Standard_600); the card stays at $" +
                 std::to_string(FaceValue(Num)));
  }
}

void DiamondExchangeItem::Awake() {
  GameObject& self = gameObject();
  _imgType = FindWidget<Image>(self, "TypeSprite", kScreen);
  _txtPrice = FindWidget<Text>(self, "Price", kScreen);
  _txtProcess = FindWidget<Text>(self, "Process", kScreen);
  _btnExchange = self.GetComponent<Button>();
  if (!_btnExchange) log::Error(std::string(kScreen) + ": \"" + self.Path() + "\" has no Button");
  if (_btnExchange) _btnExchange->AddListener([this] { Exchange(); });
}

void DiamondExchangeItem::Start() {
  if (_imgType) ShowCardPicture(*_imgType, Type, kScreen);
  if (_txtPrice) _txtPrice->SetText(NumberFormat::Shown().MoneyWhole(FaceValue(Num)));
}

void DiamondExchangeItem::OnEnable() {
  // The second number is the diamond price: a 50-dollar card at twenty diamonds per dollar shows
  // 1000.
  if (_txtProcess)
    _txtProcess->SetText(NumberFormat::Shown().Whole(PlayerService::Instance()->DiamondNum()) + "/" +
                         NumberFormat::Shown().Whole(DiamondsRequired(Num)));
}

void DiamondExchangeItem::Exchange() {
  // Compares the current balance, not the progress text, which may be out of date. Exactly the
  // price is enough: a 300-dollar card needs 6000, so 5999 is refused and 6000 passes.
  if (PlayerService::Instance()->DiamondNum() < DiamondsRequired(Num)) {
    PanelManager::Instance()->OpenTipPanel(N_("You don't have enough diamonds"));
    return;
  }
  // The choice carries the face value in dollars, not the diamond price.
  PanelManager::Instance()->PushPanel(UIPanelType::RedeemConfirmPanel, RedeemChoice{Type, FaceValue(Num)});
}

}  // namespace dg
