#include "cashout/exchange_order.h"

#include <algorithm>

#include "cashout/cashout_enums.h"
#include "services/balance_format.h"
#include "services/player_service.h"
#include "platform/locale/catalogue.h"

namespace dg::exchange_order {

bool CanPay(const Amount& price) {
  PlayerService* wallet = PlayerService::Instance();
  if (price.currency == Currency::Diamonds) return wallet->DiamondNum() >= price.value;
  // What the player sees decides: 199.99 does not pay for 200; 200.00 does, also when the
  // single-precision balance behind it is 199.996.
  return ShowsAtLeastDollars(wallet->PaypalNum(), price.value);
}

const char* NotEnoughTip(Currency currency) {
  return currency == Currency::Diamonds ? N_("You don't have enough diamonds") : N_("You don't have enough dollars");
}

}  // namespace dg::exchange_order
