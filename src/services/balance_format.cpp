#include "services/balance_format.h"

#include <charconv>

namespace dg {
namespace {
// Fixed-point text of the float's exact value, rounded at the second decimal.
std::string TwoDecimals(float value) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 2);
  return std::string(buf, r.ptr);
}
}  // namespace

std::string FormatPaypal(float value) { return TwoDecimals(value); }

std::string FormatDiamonds(int n) {
  if (n > 1000000) return TwoDecimals(static_cast<float>(n) / 1000000.0f) + "m";
  if (n > 1000) return TwoDecimals(static_cast<float>(n) / 1000.0f) + "k";
  return std::to_string(n);
}

}  // namespace dg
