#include "tree/click_double_panel.h"

#include "platform/engine/resources.h"
#include "services/player_service.h"
#include "tree/money_game_board.h"

namespace dg {

DG_REGISTER_COMPONENT(ClickDoublePanel);

ClickDoublePanel::ClickDoublePanel()
    : BoostOfferPanel({&MoneyGameBoard::OnEventHandler_DoubleGetMoney, &PlayerService::DoubleClickAddListener}) {}

}  // namespace dg
