#include "services/balance_format.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "services/number_format.h"

namespace dg {
namespace {
// Fixed-point text of the float's exact value, rounded at the second decimal.
std::string TwoDecimals(float value) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 2);
  return std::string(buf, r.ptr);
}
}  // namespace

std::string FormatPaypal(float value) { return NumberFormat::Shown().Amount(value); }

long long PaypalCents(float value) {
  if (std::isnan(value)) return 0;
  // Beyond this every float is a whole number of dollars far past any price.
  constexpr float kLarge = 1e15f;
  if (value >= kLarge) return std::numeric_limits<long long>::max();
  if (value <= -kLarge) return std::numeric_limits<long long>::min();
  std::string text = TwoDecimals(value);
  text.erase(text.size() - 3, 1);  // the '.': "199.99" → "19999"
  long long cents = 0;
  std::from_chars(text.data(), text.data() + text.size(), cents);
  return cents;
}

bool ShowsAtLeastDollars(float value, int dollars) {
  return PaypalCents(value) >= static_cast<long long>(dollars) * 100;
}

std::string FormatDiamonds(int n) { return NumberFormat::Shown().Compact(n); }

}  // namespace dg
