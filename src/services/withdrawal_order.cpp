/*
 * Charges the wallet for a withdrawal and records the order. Place wraps Debit and Record in one
 * commit; a caller using them separately must supply that commit itself.
 */
#include "services/withdrawal_order.h"

#include <algorithm>

#include "services/novice_offer.h"
#include "services/player_service.h"
#include "services/saved_game.h"
#include "services/withdrawal_records.h"

namespace dg::withdrawal_order {

void Debit(const withdrawal::Amount& price) {
  // Used without a null check, so the PlayerService must exist before an order is placed.
  PlayerService* wallet = PlayerService::Instance();
  // Dollars are a float and can fall a fraction short of the whole price: 299.6 less 300 would be
  // -0.4, and is stored as 0.
  if (price.currency == withdrawal::Currency::Diamonds) wallet->AddDiamonds(-price.value);
  else wallet->SetPaypalNum(std::max(0.0f, wallet->PaypalNum() - static_cast<float>(price.value)));
}

void Record(ExchangeType type, int value) {
  WithdrawalRecords::Instance()->AddExchangeRecord(type, value);
  if (value == withdrawal::kNoviceValue) novice_offer::MarkOrderPlaced();
}

void Place(ExchangeType type, int value, const withdrawal::Amount& price) {
  saved_game::InOneCommit([&] {
    Debit(price);
    Record(type, value);
  });
}

}  // namespace dg::withdrawal_order
