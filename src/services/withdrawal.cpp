#include "services/withdrawal.h"

#include <cstdint>
#include <limits>

namespace dg::withdrawal {

Amount Price(ExchangeType type, int value) {
  if (type != ExchangeType::Paypal) {
    const int64_t diamonds = static_cast<int64_t>(value) * kDiamondsPerDollar;
    return {Currency::Diamonds,
            diamonds > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(diamonds)};
  }
  if (value == kNoviceValue) return {Currency::Diamonds, value};
  return {Currency::Dollars, value};
}

PaypalExchangeState EndOfWait(const exchange_record::Parsed& order) {
  if (order.type != ExchangeType::Paypal) return PaypalExchangeState::Success;
  return order.videos >= VideosNeeded(order.amount) ? PaypalExchangeState::Success : PaypalExchangeState::Normal;
}

int PendingDays(const exchange_record::Parsed& order) { return IsNovice(order) ? kNovicePendingDays : kPendingDays; }

PaypalExchangeState EndOfProcessing(const exchange_record::Parsed& order, int diamonds) {
  return diamonds >= order.amount ? PaypalExchangeState::Pending : PaypalExchangeState::Normal;
}

Amount Refund(const exchange_record::Parsed& order) {
  // The novice order is paid with 1000 dollars from the novice panel, the only way the game
  // makes one (no redeem row offers 1000 to confirm), so its money back is those dollars.
  if (IsNovice(order)) return {Currency::Dollars, kNoviceValue};
  return Price(order.type, order.amount);
}

}  // namespace dg::withdrawal
