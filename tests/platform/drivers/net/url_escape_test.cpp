/*
 * Fixes percent-escaping in both directions: each pair must survive the round trip, and malformed
 * escapes must yield no value.
 */
#include "platform/drivers/net/url_escape.h"

#include <gtest/gtest.h>

namespace dg {
namespace {

TEST(UrlEscape, EncodesAllButUnreservedCharacters) {
  struct Case {
    std::string text;
    std::string escaped;
  };
  // Escaping goes byte by byte, so one three-byte UTF-8 character becomes three escapes. The last
  // row passes a length because its text starts with a NUL.
  const Case cases[] = {
      {"", ""},
      {"AZaz09-._~", "AZaz09-._~"},
      {"a b", "a%20b"},
      {"x&uid=1", "x%26uid%3D1"},
      {"+/?#%", "%2B%2F%3F%23%25"},
      {"()*!'", "%28%29%2A%21%27"},
      {"\xe4\xbd\xa0", "%E4%BD%A0"},
      {std::string("\0\n", 2), "%00%0A"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UrlEscape(c.text), c.escaped) << c.text;
    EXPECT_EQ(UrlUnescape(c.escaped), c.text) << c.escaped;
  }
}

TEST(UrlUnescape, ReadsPlusAsSpaceAndRefusesBrokenEscapes) {
  EXPECT_EQ(UrlUnescape("a+b%2b"), "a b+");
  EXPECT_EQ(UrlUnescape("%e4%BD%a0"), "\xe4\xbd\xa0");
  // In "%%41" the first percent sign is followed by another one, not by a hex digit.
  for (const char* broken : {"%", "%4", "a%zz", "%%41", "abc%2"}) {
    EXPECT_FALSE(UrlUnescape(broken).has_value()) << broken;
  }
}

}  // namespace
}  // namespace dg
