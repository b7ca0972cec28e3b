#pragma once
// Placing a withdrawal order: the price leaves the wallet and the order's record is
// appended in the same store batch, so a crash never takes money without a record nor
// leaves a record that was not paid for. What an order costs and gives back is
// services/withdrawal.h; the records are services/withdrawal_records.h.
//
// Main thread only.
#include "services/exchange_type.h"
#include "services/withdrawal.h"

namespace dg::withdrawal_order {

// Takes `price` from the wallet; a balance that showed just enough is left at 0, never
// below. Call inside a store batch together with Record.
void Debit(const withdrawal::Amount& price);
// Appends a new "Pending" record (created now, no videos) and saves the records; for the
// novice value (1000) also stores "NoviceRewardsState" = "process". Call inside the batch
// that took the money.
void Record(ExchangeType type, int value);
// Debit and Record as one store batch.
void Place(ExchangeType type, int value, const withdrawal::Amount& price);

}  // namespace dg::withdrawal_order
