// The texts every counter, price and sentence shows for a number, at the edges where the
// forms change.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "services/number_format.h"

namespace dg {
namespace {

const NumberFormat& English() {
  static NumberFormat english(FindNumberLocale("en"));
  return english;
}

TEST(NumberFormat, WholeNumbersAreGrouped) {
  struct Case {
    long long n;
    const char* text;
  } cases[] = {
      {0, "0"},
      {7, "7"},
      {999, "999"},
      {1000, "1,000"},
      {6905, "6,905"},
      {999999, "999,999"},
      {1000000, "1,000,000"},
      {999999999, "999,999,999"},
      {-5, "-5"},
      {-1234567, "-1,234,567"},
      {LLONG_MIN, "-9,223,372,036,854,775,808"},
  };
  for (const Case& c : cases) EXPECT_EQ(English().Whole(c.n), c.text) << c.n;
}

TEST(NumberFormat, CompactFormsKeepThreeDigitsAndNeverShowAThousandOfAUnit) {
  struct Case {
    long long n;
    const char* text;
  } cases[] = {
      {0, "0"},           {999, "999"},    {1000, "1K"},      {1001, "1K"},      {1010, "1.01K"},
      {1234, "1.23K"},    {1235, "1.24K"},  // half: to the even digit
      {1245, "1.24K"},    {1246, "1.25K"}, {12345, "12.3K"},  {99949, "99.9K"},  {99950, "100K"},
      {999499, "999K"},   {999500, "1M"},  // not "1000K"
      {999999, "1M"},     {1000000, "1M"}, {4500000, "4.5M"}, {999999999, "1B"}, {1200000000, "1.2B"},
      {INT_MAX, "2.15B"}, {-5, "-5"},      {-1234, "-1.23K"}, {-999999, "-1M"},  {LLONG_MIN, "-9,220,000T"},
  };
  for (const Case& c : cases) EXPECT_EQ(English().Compact(c.n), c.text) << c.n;
}

TEST(NumberFormat, MoneyUsesTheCurrencyPattern) {
  struct Case {
    double dollars;
    const char* amount;
    const char* money;
  } cases[] = {
      {0, "0.00", "$0.00"},
      {12.5, "12.50", "$12.50"},
      {999.995, "1,000.00", "$1,000.00"},  // 999.995 as a double is a little above
      {11345.68, "11,345.68", "$11,345.68"},
      {99999.99, "99,999.99", "$99,999.99"},
      {static_cast<double>(2.675f), "2.67", "$2.67"},  // the float is a little below 2.675
      {-2.5, "-2.50", "-$2.50"},
      {-0.004, "0.00", "$0.00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(English().Amount(c.dollars), c.amount) << c.dollars;
    EXPECT_EQ(English().Money(c.dollars), c.money) << c.dollars;
  }
  EXPECT_EQ(English().MoneyWhole(200), "$200");
  EXPECT_EQ(English().MoneyWhole(1000), "$1,000");
}

// Another language's marks and grouping rule come from its table entry.
TEST(NumberFormat, ALanguagesMarksComeFromItsTable) {
  NumberLocale spanish{"es",  ",",
                       ".",   "-",
                       3,     3,
                       2,     "#,##0.00\xC2\xA0\xC2\xA4",
                       "US$", {{1000, "0\xC2\xA0mil"}, {10000, "00\xC2\xA0mil"}, {1000000, "0\xC2\xA0M"}}};
  NumberFormat es(spanish);
  EXPECT_EQ(es.Whole(6905), "6905");  // four digits are not grouped in Spanish
  EXPECT_EQ(es.Whole(12345), "12.345");
  EXPECT_EQ(es.Compact(1234), "1,23\xC2\xA0mil");
  EXPECT_EQ(es.Money(11345.68), "11.345,68\xC2\xA0US$");
  EXPECT_EQ(FindNumberLocale("xx").name, "en");
}

}  // namespace
}  // namespace dg
