#include "tree/auto_earn_panel.h"

#include "platform/engine/resources.h"
#include "services/player_service.h"
#include "tree/money_game_board.h"

namespace dg {

DG_REGISTER_COMPONENT(AutoEarnPanel);

AutoEarnPanel::AutoEarnPanel()
    : BoostOfferPanel({&MoneyGameBoard::OnEventHandler_AutoGetMoney, &PlayerService::AutoClickAddListener}) {}

}  // namespace dg
