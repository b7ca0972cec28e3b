/*
 * Connects a boost offer panel to the money tree and the wallet: Awake finds the widgets and wires
 * the buttons, and the first OnEnable passes a listener from CountText to the variant's
 * AddStockListener.
 */
#include "tree/boost_offer_panel.h"

#include <string>

#include "platform/engine/game_object.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/text.h"
#include "platform/engine/ui/find_widget.h"
#include "panels/panel_manager.h"
#include "services/player_service.h"
#include "tree/money_game_board.h"

namespace dg {
namespace {

constexpr const char* kPanel = "boost offer panel";

}  // namespace

void BoostOfferPanel::Awake() {
  GameObject& root = gameObject();
  offer_ = FindWidget<Button>(root, kButton, kPanel);
  _btnExit = FindWidget<Button>(root, kExit, kPanel);
  count_ = FindWidget<Text>(root, kCount, kPanel);
  if (offer_)
    offer_->AddListener([this] {
      // With no board alive the offer is not made, but the panel still closes.
      if (MoneyGameBoard* board = MoneyGameBoard::Instance()) AskForVideo(*board);
      PanelManager::Instance()->PopPanel(uIPanelType);
    });
  if (_btnExit) _btnExit->AddListener([this] { PanelManager::Instance()->PopPanel(uIPanelType); });
}

void BoostOfferPanel::OnEnable() {
  if (registered_) return;
  registered_ = true;
  if (auto listener = boost_offer::CountText(count_)) AddStockListener(*PlayerService::Instance(), std::move(listener));
}

namespace boost_offer {

std::function<void(int)> CountText(Text* count) {
  if (!count) return nullptr;
  // The wallet may call the listener after the panel is gone, so the text's object is tested
  // before each write.
  ObjectRef alive(&count->gameObject());
  return [alive, count](int value) {
    if (alive) count->SetText(std::to_string(value));
  };
}

}  // namespace boost_offer
}  // namespace dg
