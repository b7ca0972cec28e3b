/*
 * Supplies the double boost's two hooks: the video request goes to the money tree, the listener to
 * the wallet's DoubleClick counter.
 */
#include "tree/click_double_panel.h"

#include "platform/engine/resources.h"
#include "services/player_service.h"
#include "tree/money_game_board.h"

namespace dg {

void ClickDoublePanel::AskForVideo(MoneyGameBoard& board) { board.OnEventHandler_DoubleGetMoney(); }

void ClickDoublePanel::AddStockListener(PlayerService& wallet, std::function<void(int)> listener) {
  wallet.DoubleClickAddListener(std::move(listener));
}

}  // namespace dg
