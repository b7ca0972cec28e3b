#pragma once
// Placing a withdrawal order: the price leaves the wallet and the order's record is
// appended in the same store batch, so a crash never takes money without a record nor
// leaves a record that was not paid for. Wallet changes go through the wallet's setters
// (stored and shown at once); records through GameService (services/game_service.h).
//
// Main thread only.
#include "services/exchange_type.h"

namespace dg::exchange_order {

enum class Currency { Diamonds, Dollars };

// What the confirmation charges: diamonds for a gift card and for the value 1000 (the face
// value in diamonds), dollars for a PayPal tier.
Currency PaidWith(ExchangeType type, int value);
// True when the wallet holds at least `value` of `currency`.
bool CanPay(Currency currency, int value);

// Takes `value` from the wallet. Call inside a store batch together with Record.
void Debit(Currency currency, int value);
// Appends a new "Pending" record (created now, no videos) and saves the records; for the
// novice value (1000) also stores "NoviceRewardsState" = "process". Call inside the batch
// that took the money.
void Record(ExchangeType type, int value);

// Debit and Record as one store batch.
void Place(ExchangeType type, int value, Currency currency);

}  // namespace dg::exchange_order
