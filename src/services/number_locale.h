#pragma once
// How one language writes numbers: its marks, its grouping, its compact forms and its money
// pattern, as CLDR gives them. The table of the shipped languages is generated from Debian's
// CLDR data by tools/cldr_numbers/generate.py (number_locale_data.cpp); a language is added
// there, never by hand.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dg {

struct NumberLocale {
  std::string name;            // BCP 47: "en", "es", "zh-Hans"
  std::string decimal;         // the decimal mark
  std::string group;           // the grouping mark
  std::string minus;           // the minus sign
  int primaryGroup = 3;        // digits in the group next to the decimal mark (0: no grouping)
  int secondaryGroup = 3;      // digits in each group further left
  int minimumGrouping = 1;     // grouping starts at primaryGroup + this many integer digits
  std::string moneyPattern;    // positive money pattern: "¤#,##0.00"; '¤' is the currency symbol
  std::string currencySymbol;  // the dollar's symbol in this language
  // The short compact patterns by magnitude, ascending: {1000, "0K"}, {10000, "00K"}, …;
  // a pattern of "0" alone means the number is written out at that magnitude.
  std::vector<std::pair<long long, std::string>> compact;
};

// Every shipped language, English first.
const std::vector<NumberLocale>& NumberLocales();
// The language named `name` ("es", "zh-Hans"), else English.
const NumberLocale& FindNumberLocale(std::string_view name);

}  // namespace dg
