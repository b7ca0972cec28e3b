/*
 * Writes whole numbers and dollar amounts with a locale's separators, digit groups, minus sign and
 * patterns. Whole, Compact and Amount build their digits without a sign, group them through
 * Grouped and put the minus in front at the end; Money and MoneyWhole then set that text into the
 * currency pattern. One shared format starts in "en", and ShowIn assigns over it, so a reference
 * taken from Shown follows the change.
 */
#include "services/number_format.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace dg {
namespace {

// The magnitude of n without overflow at the most negative value.
unsigned long long Magnitude(long long n) {
  // Unsigned subtraction wraps by definition, while negating the lowest long long would overflow.
  return n < 0 ? 0ULL - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
}

int DigitCount(unsigned long long v) {
  int d = 1;
  while (v >= 10) v /= 10, ++d;
  return d;
}

unsigned long long PowerOfTen(int e) {
  unsigned long long p = 1;
  while (e-- > 0) p *= 10;
  return p;
}

// v rounded half to even to three significant digits: 1234 → 1230, 999999 → 1000000.
unsigned long long ToThreeDigits(unsigned long long v) {
  const int digits = DigitCount(v);
  if (digits <= 3) return v;
  const unsigned long long unit = PowerOfTen(digits - 3);
  unsigned long long kept = v / unit;
  const unsigned long long rest = v % unit;
  // 1235 keeps 123 with rest 5 of 10, a tie on an odd number, so it becomes 1240; 1245 keeps the
  // even 124 and becomes 1240 as well.
  if (rest * 2 > unit || (rest * 2 == unit && kept % 2 == 1)) ++kept;
  return kept * unit;
}

NumberFormat& ShownFormat() {
  static NumberFormat shown(FindNumberLocale("en"));
  return shown;
}

}  // namespace

const NumberFormat& NumberFormat::Shown() { return ShownFormat(); }

void NumberFormat::ShowIn(std::string_view name) { ShownFormat() = NumberFormat(FindNumberLocale(name)); }

std::string NumberFormat::Grouped(std::string_view digits) const {
  const int count = static_cast<int>(digits.size());
  const int primary = locale_->primaryGroup;
  // With groups of 3 and a minimumGrouping of 2, "1234" stays whole and "12345" is the first
  // length to be split.
  if (primary <= 0 || count < primary + locale_->minimumGrouping) return std::string(digits);
  // Walk from the right: the first group has `primary` digits, every later one `secondary`.
  std::string out;
  int end = count;
  int size = primary;
  std::vector<std::string_view> parts;
  while (end > 0) {
    const int start = end > size ? end - size : 0;
    parts.push_back(digits.substr(start, end - start));
    end = start;
    // With a primary group of 3 and a secondary of 2, "1234567" is cut into 567, 34 and 12, then
    // joined in reverse as 12, 34, 567. A secondary size of 0 repeats the primary one.
    size = locale_->secondaryGroup > 0 ? locale_->secondaryGroup : primary;
  }
  for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
    if (!out.empty()) out += locale_->group;
    out += *it;
  }
  return out;
}

std::string NumberFormat::Whole(long long n) const {
  std::string text = Grouped(std::to_string(Magnitude(n)));
  return n < 0 ? locale_->minus + text : text;
}

std::string NumberFormat::Compact(long long n) const {
  // Rounded before a form is chosen, so 999999 counts as 1000000 and can reach an entry for a
  // million instead of showing as a thousand thousands.
  const unsigned long long rounded = ToThreeDigits(Magnitude(n));
  // The largest magnitude in the table the rounded value reaches.
  const std::pair<long long, std::string>* form = nullptr;
  // Each match replaces the one before, so this finds the largest only while the table runs in
  // ascending order.
  for (const auto& entry : locale_->compact)
    if (static_cast<unsigned long long>(entry.first) <= rounded) form = &entry;
  const std::string& pattern = form ? form->second : std::string();
  const size_t zeros = pattern.find('0');
  // With no usable form the number is written in full from n itself, not from the rounded value.
  if (!form || zeros == std::string::npos || pattern == "0") return Whole(n);
  const size_t zeroCount = pattern.find_first_not_of('0', zeros) == std::string::npos
                               ? pattern.size() - zeros
                               : pattern.find_first_not_of('0', zeros) - zeros;
  // The pattern's zeros are the integer digits shown: "00K" at 10,000 divides by 1,000.
  const unsigned long long divisor =
      static_cast<unsigned long long>(form->first) / PowerOfTen(static_cast<int>(zeroCount) - 1);
  std::string number = Grouped(std::to_string(rounded / divisor));
  // Adding the divisor puts a 1 in front that holds the zeros in place and is then cut off: 1050
  // with "0K" at 1,000 leaves 50, which becomes "1050", then "050", and the number ends as 1.05K.
  std::string fraction = std::to_string(rounded % divisor + divisor).substr(1);  // leading zeros kept
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  if (fraction.size() > 3) fraction.resize(3);
  if (!fraction.empty()) number += locale_->decimal + fraction;
  std::string text = pattern.substr(0, zeros) + number + pattern.substr(zeros + zeroCount);
  return n < 0 ? locale_->minus + text : text;
}

std::string NumberFormat::Amount(double dollars) const {
  // NaN and infinity show as zero; their text would have no decimal point to split at.
  if (!std::isfinite(dollars)) dollars = 0;
  char buf[64];
  // to_chars ignores the C locale and writes '.', so the split below finds its point, and two
  // decimals follow it.
  auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(dollars), std::chars_format::fixed, 2);
  std::string plain(buf, r.ptr);
  const size_t point = plain.find('.');
  std::string text = Grouped(plain.substr(0, point)) + locale_->decimal + plain.substr(point + 1);
  // "-0.00" is no debt: a value that rounds to zero shows without a sign.
  const bool negative = dollars < 0 && plain.find_first_not_of("0.") != std::string::npos;
  return negative ? locale_->minus + text : text;
}

std::string NumberFormat::InMoneyPattern(std::string number) const {
  const std::string& pattern = locale_->moneyPattern;
  // The minus comes off before the pattern is applied and goes back in front of the whole text,
  // giving -$5.00 and not $-5.00 where the symbol leads. An empty minus would match every number,
  // hence the second test.
  const bool negative = number.rfind(locale_->minus, 0) == 0 && !locale_->minus.empty();
  if (negative) number.erase(0, locale_->minus.size());
  const size_t first = pattern.find_first_of("#0");
  const size_t last = pattern.find_last_of("#0.,");
  // The number replaces the whole digit part of the pattern, from the first '#' or '0' to the last
  // digit or separator mark, so "#,##0.00 ¤" contributes only the space and the sign after it.
  std::string text = pattern.substr(0, first) + number + pattern.substr(last + 1);
  const std::string sign = "\xC2\xA4";  // ¤
  // The search goes on behind the inserted symbol, so a symbol that contained the sign itself
  // would not be replaced again without end.
  for (size_t at = text.find(sign); at != std::string::npos; at = text.find(sign, at + locale_->currencySymbol.size()))
    text.replace(at, sign.size(), locale_->currencySymbol);
  return negative ? locale_->minus + text : text;
}

std::string NumberFormat::Money(double dollars) const { return InMoneyPattern(Amount(dollars)); }

std::string NumberFormat::MoneyWhole(long long dollars) const { return InMoneyPattern(Whole(dollars)); }

const NumberLocale& FindNumberLocale(std::string_view name) {
  for (const NumberLocale& locale : NumberLocales())
    if (locale.name == name) return locale;
  // Names must match exactly; an unknown one gets the table's first locale, so the table must not
  // be empty.
  return NumberLocales().front();
}

}  // namespace dg
