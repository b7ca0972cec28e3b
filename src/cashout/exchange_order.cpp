#include "cashout/exchange_order.h"

#include <algorithm>

#include "cashout/cashout_enums.h"
#include "services/balance_format.h"
#include "services/novice_offer.h"
#include "services/player_service.h"
#include "services/saved_game.h"
#include "services/withdrawal_records.h"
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

void Debit(const Amount& price) {
  PlayerService* wallet = PlayerService::Instance();
  if (price.currency == Currency::Diamonds) wallet->AddDiamonds(-price.value);
  else wallet->SetPaypalNum(std::max(0.0f, wallet->PaypalNum() - static_cast<float>(price.value)));
}

void Record(ExchangeType type, int value) {
  WithdrawalRecords::Instance()->AddExchangeRecord(type, value);
  if (value == kNoviceRedeemValue) novice_offer::MarkOrderPlaced();
}

void Place(ExchangeType type, int value, const Amount& price) {
  saved_game::InOneCommit([&] {
    Debit(price);
    Record(type, value);
  });
}

}  // namespace dg::exchange_order
