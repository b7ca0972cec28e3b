#pragma once
// Placing a withdrawal order: the price leaves the wallet and the order's record is
// appended in the same store batch, so a crash never takes money without a record nor
// leaves a record that was not paid for. Wallet changes go through the wallet's setters
// (stored and shown at once); records through GameService (services/game_service.h).
//
// Main thread only.
#include "services/exchange_type.h"
#include "services/withdrawal.h"

namespace dg::exchange_order {

using withdrawal::Amount;
using withdrawal::Currency;

// What the confirmation charges (services/withdrawal.h): a gift card the diamond price the
// prize list shows, the value 1000 as many diamonds, a PayPal tier its dollars. A failed
// order gives back exactly this (the novice order excepted: services/withdrawal.h).
inline Amount Price(ExchangeType type, int value) { return withdrawal::Price(type, value); }
// True when the wallet holds at least `price`; dollars as the balance shows them, in whole
// cents (a balance shown as "200.00" pays for 200).
bool CanPay(const Amount& price);
// The tip when CanPay refuses: "You don't have enough diamonds" or "… dollars".
const char* NotEnoughTip(Currency currency);

// Takes `price` from the wallet; a balance that showed just enough is left at 0, never below. Call inside a store batch together with Record.
void Debit(const Amount& price);
// Appends a new "Pending" record (created now, no videos) and saves the records; for the
// novice value (1000) also stores "NoviceRewardsState" = "process". Call inside the batch
// that took the money.
void Record(ExchangeType type, int value);

// Debit and Record as one store batch.
void Place(ExchangeType type, int value, const Amount& price);

}  // namespace dg::exchange_order
