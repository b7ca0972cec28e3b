#include "tree/auto_earn_panel.h"

#include "platform/engine/resources.h"
#include "services/player_service.h"
#include "tree/boost_offer_panel.h"
#include "tree/money_game_board.h"

namespace dg {

void AutoEarnPanel::Awake() {
  boost_offer::Bind(*this, _btnAutoEarn, _btnExit, _txtAutoEarnCount, [] {
    if (MoneyGameBoard* board = MoneyGameBoard::Instance()) board->OnEventHandler_AutoGetMoney();
  });
}

void AutoEarnPanel::OnEnable() {
  if (registered_) return;
  registered_ = true;
  if (auto listener = boost_offer::CountText(_txtAutoEarnCount))
    PlayerService::Instance()->AutoClickAddListener(std::move(listener));
}

}  // namespace dg
