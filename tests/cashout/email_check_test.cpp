// The e-mail check shared by the confirmation and the novice binding.
#include "cashout/email_check.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/drivers/regex/regex.h"

namespace dg {
namespace {

struct Case {
  std::string address;
  bool ok;
  const char* why;
};

TEST(EmailCheck, AcceptsAddressesByThePattern) {
  // Most rows sit next to a near miss: four letters at the end pass and five fail, three digits in
  // a bracketed number pass and four fail. The row ending in a newline matters because `$` in some
  // regex dialects also matches just before a final newline.
  const Case cases[] = {
      {"player@example.com", true, "dotted domain, three letters"},
      {"first.last-name_1@mail.example.co", true, "dots, hyphens and underscores; two letters"},
      {"a@b.info", true, "four letters"},
      {"player@localhost", false, "a domain without any dot"},
      {"player@example.travel", false, "five letters at the end"},
      {"player@example.c", false, "one letter at the end"},
      {"player@[192.168.0.1]", true, "a bracketed address of four numbers"},
      {"player@[1.22.333.4]", true, "numbers of one to three digits"},
      {"player@[1234.2.3.4]", false, "a number of four digits"},
      {"player@@example.com", false, "two at signs in a row"},
      {"@example.com", false, "no local part"},
      {"player@example.com.", false, "a dot at the very end"},
      {"player@example.123", true, "up to three digits at the end"},
      {"player@ex ample.com", false, "a space"},
      {"用户@例子.com", true, "letters of another script are word characters"},
      {"joão.müller@exemplo.pt", true, "accented letters"},
      {"用户@例子.中国", false, "the ending must be ASCII letters"},
      {"player@example.com\n", false, "nothing may follow the address"},
      {"", false, "empty"},
  };
  // EXPECT does not stop the loop, so one run reports each wrong row with its address and reason.
  for (const Case& c : cases) EXPECT_EQ(IsEmailAddress(c.address), c.ok) << c.address << ": " << c.why;
}

TEST(EmailCheck, TextThatIsNotUtf8FailsInsteadOfErroring) {
  // The first literal is split after \xFF because a hex escape swallows the hex digits that follow
  // it, and the "a" of "ayer" is one.
  const std::string broken[] = {
      std::string("pl\xFF"
                  "ayer@example.com"),
      std::string("player@exa\xC3"
                  "mple.com"),                  // a lead byte without its continuation
      std::string("\xED\xA0\x80@example.com"),  // an encoded surrogate
  };
  for (const std::string& s : broken) EXPECT_FALSE(IsEmailAddress(s));
}

TEST(EmailCheck, PatternCompilesWithTheHyphensEscaped) {
  Regex pattern(kEmailPattern);
  EXPECT_TRUE(pattern.ok());
  // An unescaped hyphen between \w and \. could be read as a range, which regex engines treat
  // differently, so the escaped text itself is checked and not just that it compiles.
  EXPECT_NE(kEmailPattern.find(R"([\w\-\.])"), std::string_view::npos);
  EXPECT_NE(kEmailPattern.find(R"([\w\-])"), std::string_view::npos);
}

}  // namespace
}  // namespace dg
