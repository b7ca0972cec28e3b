#pragma once
// The rules every withdrawal order follows, wherever it is decided — the records service at
// game start and after videos, the redeem list's rows while they are on screen: what an
// order costs, how it ends when its wait is over, and what a failed one gives back. One
// place, so that an order's outcome never depends on which screen was open at its deadline.
#include <optional>

#include "services/exchange_record.h"

namespace dg::withdrawal {

enum class Currency { Diamonds, Dollars };

struct Amount {
  Currency currency = Currency::Dollars;
  int value = 0;
  bool operator==(const Amount&) const = default;
};

// The one-time novice withdrawal, in dollars.
inline constexpr int kNoviceValue = 1000;
// A gift card's price: twenty diamonds per dollar of its face value.
inline constexpr int kDiamondsPerDollar = 20;

// What the confirmation charges for an order of `type` worth `value` dollars: a gift card
// the diamond price the prize list shows, the value 1000 as many diamonds, a PayPal tier
// its value in dollars.
Amount Price(ExchangeType type, int value);

// Videos a PayPal order needs by its deadline: half its dollars (integer division).
inline constexpr int VideosNeeded(int amount) { return amount / 2; }

// The novice order's wait: it comes from a one-day offer, and it is decided one day after
// it was placed, whichever screen is open then and also when the game was closed.
inline constexpr int kNovicePendingDays = 1;

// Days an order stays in "Processing", counted from its creation.
inline constexpr int kProcessingDays = 3;
// Days an order waits for its videos, counted from its creation.
inline constexpr int kPendingDays = 8;

// Days an order waits for its videos: kNovicePendingDays for the novice order, kPendingDays
// for every other.
int PendingDays(const exchange_record::Parsed& order);

// How an order in "Processing" leaves it once its processing period is over, for every type
// alike: with at least its amount in diamonds the player pays them and the order waits on
// in "Pending"; with fewer it fails ("Normal") and gives back what it was charged (Refund).
// A balance never goes below 0 for it.
PaypalExchangeState EndOfProcessing(const exchange_record::Parsed& order, int diamonds);

// How an order ends once its wait is over: a PayPal order with at least VideosNeeded
// videos, and every gift card, in "Success"; a PayPal order with fewer in "Normal".
PaypalExchangeState EndOfWait(const exchange_record::Parsed& order);

// What a failed order gives back: exactly what was charged for it — the confirmation's price,
// or for the novice order the 1000 dollars the novice panel took (it also ends as "fail" in
// "NoviceRewardsState"). Every failed withdrawal gives the player's money back.
Amount Refund(const exchange_record::Parsed& order);

inline bool IsNovice(const exchange_record::Parsed& order) {
  return order.type == ExchangeType::Paypal && order.amount == kNoviceValue;
}

}  // namespace dg::withdrawal
