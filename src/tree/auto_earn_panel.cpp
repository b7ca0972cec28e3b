/*
 * Supplies the auto boost's two hooks: the video request goes to the money tree, the listener to
 * the wallet's AutoClick counter.
 */
#include "tree/auto_earn_panel.h"

#include "platform/engine/resources.h"
#include "services/player_service.h"
#include "tree/money_game_board.h"

namespace dg {

void AutoEarnPanel::AskForVideo(MoneyGameBoard& board) { board.OnEventHandler_AutoGetMoney(); }

void AutoEarnPanel::AddStockListener(PlayerService& wallet, std::function<void(int)> listener) {
  wallet.AutoClickAddListener(std::move(listener));
}

}  // namespace dg
