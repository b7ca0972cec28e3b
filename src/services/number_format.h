#pragma once
// The one way the game writes a number a player reads: counters, prices and numbers inside
// sentences all come from here, in the language's marks (NumberLocale). Only what is shown
// changes; stored values and wire fields keep their own plain forms.
#include <string>
#include <string_view>

#include "services/number_locale.h"

namespace dg {

class NumberFormat {
 public:
  explicit NumberFormat(const NumberLocale& locale) : locale_(&locale) {}

  // The format of the language the game is shown in.
  static const NumberFormat& Shown();
  // Shows the game's numbers in `name`'s way from now on (unknown names: English).
  static void ShowIn(std::string_view name);

  // Every digit, grouped: 6905 → "6,905", -1234567 → "-1,234,567".
  std::string Whole(long long n) const;
  // At most three significant digits with the magnitude's short form, from 1,000 up:
  // 999 → "999", 1000 → "1K", 1234 → "1.23K", 999999 → "1M", 4500000 → "4.5M". Rounded
  // half to even at the third digit, as CLDR's formatters do; a rounding that reaches the
  // next magnitude is written in it ("1M", never "1000K").
  std::string Compact(long long n) const;
  // An amount of dollars with two decimals, grouped: 11345.68 → "11,345.68". For a display
  // that has the currency's picture beside it.
  std::string Amount(double dollars) const;
  // Dollars in the money pattern: 11345.68 → "$11,345.68", 200 → "$200.00".
  std::string Money(double dollars) const;
  // Whole dollars in the money pattern without decimals: 200 → "$200", 1000 → "$1,000".
  std::string MoneyWhole(long long dollars) const;

 private:
  // The digits of `digits` (ASCII, no sign) grouped by the language's rule.
  std::string Grouped(std::string_view digits) const;
  // `number` (already written, with its sign) placed into the money pattern.
  std::string InMoneyPattern(std::string number) const;

  const NumberLocale* locale_;
};

}  // namespace dg
