#include "platform/drivers/crypto/sha1.h"
#include "platform/drivers/crypto/sha1_portable.h"

#include <gtest/gtest.h>

#include <string>

namespace dg {
namespace {

struct Sha1Case {
  std::string input;
  std::string hex;
};

TEST(Sha1Hex, MatchesKnownVectors) {
  const Sha1Case cases[] = {
      {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Sha1Hex(c.input), c.hex) << "input of " << c.input.size() << " bytes";
    EXPECT_EQ(Sha1HexPortable(c.input), c.hex) << "input of " << c.input.size() << " bytes";
  }
}

// The page's build signs with our own SHA-1: it must agree with OpenSSL's on every length
// around the block edges (55/56/63/64 bytes decide whether the tail takes one block or
// two) and on bytes of every value.
TEST(Sha1Hex, OwnDigestAgreesWithOpenSslAcrossBlockEdges) {
  std::string data;
  for (int length = 0; length <= 200; ++length) {
    EXPECT_EQ(Sha1HexPortable(data), Sha1Hex(data)) << "input of " << length << " bytes";
    data.push_back(static_cast<char>((length * 37 + 11) & 0xff));
  }
  const std::string request = "POST /api/v1/withdrawals\n1703980800\n{\"email\":\"\xe4\xbd\xa0@example.com\"}";
  EXPECT_EQ(Sha1HexPortable(request), Sha1Hex(request));
}

TEST(Sha1Hex, HashesEmbeddedNulBytesAndHighBytes) {
  const std::string withNul("a\0b", 3);
  EXPECT_NE(Sha1Hex(withNul), Sha1Hex("a"));
  EXPECT_NE(Sha1Hex(withNul), Sha1Hex("ab"));
  const std::string high = "\xe4\xbd\xa0";  // one UTF-8 character
  const std::string hex = Sha1Hex(high);
  ASSERT_EQ(hex.size(), 40u);
  EXPECT_EQ(hex.find_first_not_of("0123456789abcdef"), std::string::npos);
}

}  // namespace
}  // namespace dg
