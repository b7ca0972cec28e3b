#pragma once
// The two texts in which every balance display shows the balances, in the shown language's
// number format (NumberFormat). The displays have the currency's and the diamond's
// pictures beside them, so neither text carries a symbol.
#include <string>

namespace dg {

// 12.5 → "12.50", 0 → "0.00", 3.456 → "3.46", 11345.68 → "11,345.68".
std::string FormatPaypal(float value);
// The PayPal balance in whole cents as FormatPaypal shows it: 199.996 (shown "200.00") is
// 20000. Every check of the balance against a price compares this, so a balance the player
// sees as enough is enough.
long long PaypalCents(float value);
// True when the balance shown is at least `dollars`.
bool ShowsAtLeastDollars(float value, int dollars);

// The compact form: 999 → "999", 1000 → "1K", 12345 → "12.3K", 999999 → "1M".
std::string FormatDiamonds(int n);

}  // namespace dg
