#pragma once
// What a withdrawal order costs and whether the wallet pays for it, as the redeem screens
// ask; placing it (the money and the record in one batch) is services/withdrawal_order.h.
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

}  // namespace dg::exchange_order
