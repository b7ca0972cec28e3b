#pragma once
// The cash-out enumerations. What a withdrawal pays out (ExchangeType) and the state of an
// order (PaypalExchangeState) are the names the withdrawal records are written in, so they
// live with the records (services/exchange_type.h); the denominations are the cash-out's own.
#include <cstdint>
#include <optional>
#include <string_view>

#include "services/exchange_type.h"
#include "services/withdrawal.h"

namespace dg {

// The declared PayPal withdrawal tiers, in dollars. No rule reads them: each row of the
// redeem list carries its own value.
enum class ExchangePaypalNum : int32_t {
  Paypal_200 = 200,
  Paypal_300 = 300,
  Paypal_400 = 400,
  Paypal_500 = 500,
  Paypal_600 = 600,
};

// The gift-card denominations of the prize list; the value is the card's face value in
// dollars. Declared in this order.
enum class ExchangeDiamondNum : int32_t {
  Standard_200 = 200,
  Standard_50 = 50,
  Standard_100 = 100,
  Standard_300 = 300,
  Standard_400 = 400,
  Standard_500 = 500,
  Standard_600 = 600,
};

// The face value of a card, in dollars.
inline constexpr int FaceValue(ExchangeDiamondNum num) { return static_cast<int>(num); }
// The denomination with face value `dollars`, or nullopt when there is none.
std::optional<ExchangeDiamondNum> DiamondNumFromValue(int dollars);
// "Standard_50" → Standard_50; nullopt for any other text.
std::optional<ExchangeDiamondNum> ParseExchangeDiamondNum(std::string_view name);

// A card's diamond price: the player must hold twenty diamonds per dollar to order it.
inline constexpr int kDiamondsPerDollar = withdrawal::kDiamondsPerDollar;
inline constexpr int DiamondsRequired(ExchangeDiamondNum num) { return FaceValue(num) * kDiamondsPerDollar; }

// The one-time novice withdrawal: 1000 dollars, decided one day after it was ordered.
inline constexpr int kNoviceRedeemValue = withdrawal::kNoviceValue;
inline constexpr int kNovicePendingDays = withdrawal::kNovicePendingDays;

}  // namespace dg
