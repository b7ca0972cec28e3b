#include "tree/click_double_panel.h"

#include "platform/engine/resources.h"
#include "services/player_service.h"
#include "tree/boost_offer_panel.h"
#include "tree/money_game_board.h"

namespace dg {

void ClickDoublePanel::Awake() {
  boost_offer::Bind(*this, _btnClickDouble, _btnExit, _txtDoubleClickCount, [] {
    if (MoneyGameBoard* board = MoneyGameBoard::Instance()) board->OnEventHandler_DoubleGetMoney();
  });
}

void ClickDoublePanel::OnEnable() {
  if (registered_) return;
  registered_ = true;
  if (auto listener = boost_offer::CountText(_txtDoubleClickCount))
    PlayerService::Instance()->DoubleClickAddListener(std::move(listener));
}

}  // namespace dg
