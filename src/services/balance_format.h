#pragma once
// The two texts in which every balance display shows the balances. Fixed-point with two
// decimals, '.' as the decimal separator whatever the device's language, no grouping.
#include <string>

namespace dg {

// 12.5 → "12.50", 0 → "0.00", 3.456 → "3.46".
std::string FormatPaypal(float value);
// The PayPal balance in whole cents as FormatPaypal shows it: 199.996 (shown "200.00") is
// 20000. Every check of the balance against a price compares this, so a balance the player
// sees as enough is enough.
long long PaypalCents(float value);
// True when the balance shown is at least `dollars`.
bool ShowsAtLeastDollars(float value, int dollars);

// Above 1000000: n / 1000000 (single precision) with two decimals and "m"; above 1000:
// n / 1000 with two decimals and "k"; otherwise the plain integer. 1000 → "1000",
// 1001 → "1.00k", 1000000 → "1000.00k", 1000001 → "1.00m", -5 → "-5".
std::string FormatDiamonds(int n);

}  // namespace dg
