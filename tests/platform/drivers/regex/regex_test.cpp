/*
 * Checks the regex wrapper through the e-mail pattern and through small patterns of its own. A
 * Regex is compiled when it is constructed, and ok() tells whether that worked; FullMatch and
 * Search then give plain yes or no answers. Text that is not valid UTF-8 counts as no match and
 * logs nothing, while a pattern that does not compile logs one line and matches nothing.
 */
#include "platform/drivers/regex/regex.h"

#include "platform/log/log.h"

#include <gtest/gtest.h>

#include <string>

namespace dg {
namespace {

// The cash-out's e-mail check. The hyphen is escaped inside the character sets, where it
// is a literal hyphen (not a range); that is the form PCRE2 accepts.
constexpr std::string_view kEmailPattern =
    R"(^([\w\-\.]+)@((\[[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\.)|(([\w\-]+\.)+))([a-zA-Z]{2,4}|[0-9]{1,3})(\]?)$)";

struct EmailCase {
  const char* name;
  std::string address;
  bool valid;
};

class EmailPattern : public ::testing::TestWithParam<EmailCase> {};

TEST_P(EmailPattern, MatchesWholeAddress) {
  // Static, so the pattern is compiled once and shared by the address cases.
  static const Regex email(kEmailPattern);
  ASSERT_TRUE(email.ok());
  EXPECT_EQ(email.FullMatch(GetParam().address), GetParam().valid) << GetParam().address;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EmailPattern,
    ::testing::Values(
        EmailCase{"DottedDomain", "first.last-name@mail.example.com", true},
        EmailCase{"TwoLetterEnding", "player_1@grove.io", true}, EmailCase{"NoDot", "player@localhost", false},
        EmailCase{"FiveLetterEnding", "player@grove.abcde", false},
        EmailCase{"FourLetterEnding", "player@grove.info", true},
        EmailCase{"BracketedNumbers", "player@[192.168.0.1]", true},
        EmailCase{"BracketedNumbersWithoutClosingBracket", "player@[10.0.0.1", true},
        EmailCase{"DoubleAtSign", "player@@grove.com", false}, EmailCase{"TwoAtSigns", "pla@yer@grove.com", false},
        EmailCase{"EmptyLocalPart", "@grove.com", false}, EmailCase{"HyphenInLabel", "a-b@my-grove.com", true},
        EmailCase{"SpaceInside", "pla yer@grove.com", false}, EmailCase{"CjkAddress", "玩家@钻石林.com", true},
        EmailCase{"CjkEnding", "玩家@钻石林.中国", false}, EmailCase{"CyrillicLocalPart", "игрок@grove.ru", true},
        EmailCase{"InvalidUtf8",
                  std::string("pla\xff"
                              "yer@grove.com"),
                  false},
        EmailCase{"TruncatedUtf8", std::string("\xe7\x8e@grove.com"), false},
        EmailCase{"TrailingNewline", "player@grove.com\n", false}, EmailCase{"Empty", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

// The euro sign is a symbol, neither letter nor digit, so it fails although it is outside ASCII
// like the accepted words.
TEST(Regex, WordCharacterIsLetterOrDigitOfAnyScriptOrUnderscore) {
  const Regex word(R"(\w+)");
  for (const char* text : {"abc_123", "Ünïcødé", "钻石", "١٢٣", "ελληνικά"}) EXPECT_TRUE(word.FullMatch(text)) << text;
  for (const char* text : {"a-b", "a.b", "a b", "€"}) EXPECT_FALSE(word.FullMatch(text)) << text;
}

TEST(Regex, SearchFindsAPartFullMatchNeedsTheWhole) {
  const Regex digits(R"([0-9]{3})");
  EXPECT_TRUE(digits.Search("tier 100 dollars"));
  EXPECT_FALSE(digits.FullMatch("tier 100 dollars"));
  EXPECT_TRUE(digits.FullMatch("100"));
  EXPECT_FALSE(digits.Search("no digits"));
}

TEST(Regex, InvalidUtf8SubjectIsNoMatchAndNoError) {
  const Regex any(".*");
  LogCapture capture;
  // The byte C3 announces a second byte that 28 cannot be. The pattern .* could match even an
  // empty text, so the refusal comes from the encoding alone.
  EXPECT_FALSE(any.Search(std::string("ok\xc3\x28")));
  EXPECT_FALSE(any.FullMatch(std::string("\xed\xa0\x80")));  // an encoded surrogate
  EXPECT_TRUE(capture.Lines().empty());
  EXPECT_TRUE(any.FullMatch("ok"));
}

TEST(Regex, CompileErrorIsLoggedWithPatternAndOffsetAndMatchesNothing) {
  // The capture has to exist before the Regex, because the message is logged during construction.
  LogCapture capture;
  // The unescaped hyphen after \w makes an invalid range for PCRE2.
  const Regex broken(R"(^([\w-\.]+)@x$)");
  EXPECT_FALSE(broken.ok());
  ASSERT_EQ(capture.Lines().size(), 1u);
  const std::string line = capture.Lines().front();
  EXPECT_NE(line.find(R"(^([\w-\.]+)@x$)"), std::string::npos) << line;
  EXPECT_NE(line.find("at offset 5"), std::string::npos) << line;
  EXPECT_FALSE(broken.FullMatch("a@x"));
  EXPECT_FALSE(broken.Search("a@x"));
}

TEST(Regex, MovedRegexStillMatches) {
  Regex a(R"(^\d+$)");
  Regex b = std::move(a);
  EXPECT_TRUE(b.FullMatch("42"));
}

}  // namespace
}  // namespace dg
