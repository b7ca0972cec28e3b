/*
 * Feeds raw bytes to ParseProxyHeader, as version 1 text lines and as version 2 headers that
 * Version2 builds from kSignature and the address constants. Two tables drive the tests. A row of
 * the first must be read up to its own end and ask for more when cut short; a row of the second
 * must be refused with an error and no source.
 */
#include <gtest/gtest.h>

#include <string>

#include "proxy_header.h"

namespace dg::accountd {
namespace {

using Status = ProxyHeader::Status;

// The length is given because the fifth byte is NUL: built from the bare literal, the string would
// end after four bytes.
const std::string kSignature("\r\n\r\n\0\r\nQUIT\n", 12);

// A version 2 header: the signature, version 2 with `command`, `family`, the length of
// `rest` (the addresses and any extensions), then `rest`.
std::string Version2(unsigned command, unsigned family, const std::string& rest) {
  // Version2(1, 0x11, kIpv4Addresses) adds 0x21, 0x11, 0x00, 0x0c to the signature, so `rest`
  // starts at offset 16. The length goes high byte first and has 16 bits: a `rest` beyond 65535
  // bytes would be announced wrongly.
  std::string out = kSignature;
  out.push_back(static_cast<char>(0x20 | command));
  out.push_back(static_cast<char>(family));
  out.push_back(static_cast<char>(rest.size() >> 8));
  out.push_back(static_cast<char>(rest.size() & 0xff));
  return out + rest;
}

// 127.1.2.3:40000 to 127.0.0.1:8443.
const std::string kIpv4Addresses("\x7f\x01\x02\x03\x7f\x00\x00\x01\x9c\x40\x20\xfb", 12);
// ::1 to ::1, ports as above.
const std::string kIpv6Addresses =
    std::string(15, '\0') + "\x01" + std::string(15, '\0') + "\x01" + std::string("\x9c\x40\x20\xfb", 4);

TEST(ProxyHeader, ReadsTheClientOfEveryFormABalancerSends) {
  struct Case {
    const char* what;
    std::string header;
    std::string source;  // empty: the balancer speaks for itself
  };
  // The version 1 IPv6 row spells its client out in full yet expects `::1`: the source is the
  // address in its short form, not the sender's text.
  const Case cases[] = {
      {"version 1, IPv4", "PROXY TCP4 127.1.2.3 127.0.0.1 40000 8443\r\n", "127.1.2.3"},
      {"version 1, IPv6", "PROXY TCP6 0:0:0:0:0:0:0:1 ::1 40000 8443\r\n", "::1"},
      {"version 1, unknown", "PROXY UNKNOWN\r\n", ""},
      {"version 1, unknown with addresses", "PROXY UNKNOWN ffff::1 ::1 1 2\r\n", ""},
      {"version 2, IPv4", Version2(1, 0x11, kIpv4Addresses), "127.1.2.3"},
      {"version 2, IPv4 with extensions after", Version2(1, 0x11, kIpv4Addresses + std::string("\x04\x00\x01x", 4)),
       "127.1.2.3"},
      {"version 2, IPv6", Version2(1, 0x21, kIpv6Addresses), "::1"},
      {"version 2, a health check (LOCAL)", Version2(0, 0x00, ""), ""},
      {"version 2, LOCAL with addresses", Version2(0, 0x11, kIpv4Addresses), ""},
      {"version 2, no address family", Version2(1, 0x00, ""), ""},
  };
  for (const Case& c : cases) {
    // The TLS handshake's first bytes follow the header: they are not part of it.
    const std::string received = c.header + "\x16\x03\x01";
    const ProxyHeader header = ParseProxyHeader(received);
    ASSERT_EQ(header.status, Status::Done) << c.what << ": " << header.error;
    EXPECT_EQ(header.length, c.header.size()) << c.what;
    EXPECT_EQ(header.source, c.source) << c.what;
    // Every beginning of it asks for more.
    for (size_t n = 0; n < c.header.size(); ++n) {
      // Starting at 0 makes empty input Incomplete too, not Invalid.
      EXPECT_EQ(ParseProxyHeader(c.header.substr(0, n)).status, Status::Incomplete) << c.what << ", " << n << " bytes";
    }
  }
}

TEST(ProxyHeader, RefusesWhatIsNoHeaderOrCannotBeRead) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  std::string ipv4Header = Version2(1, 0x11, kIpv4Addresses);
  std::string version3 = ipv4Header;
  // Byte 12 goes from 0x21 to 0x31: the command stays 1, so the version alone is at fault.
  version3[12] = 0x31;
  // In the "too short" rows the length field agrees with the bytes present, so waiting for more
  // would not help: the IPv6 row carries 12 bytes where two addresses and two ports take 36. The
  // endless line has 214 bytes and no line end; it must be Invalid, as Incomplete would keep a
  // reader waiting.
  const Case cases[] = {
      {"a TLS handshake", std::string("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03", 11)},
      {"an HTTP request", "GET / HTTP/1.1\r\n"},
      {"a lower-case name", "proxy TCP4 127.1.2.3 127.0.0.1 1 2\r\n"},
      {"version 1, an unknown protocol", "PROXY UDP4 127.1.2.3 127.0.0.1 1 2\r\n"},
      {"version 1, an address of the other family", "PROXY TCP4 ::1 127.0.0.1 1 2\r\n"},
      {"version 1, no address", "PROXY TCP4 example 127.0.0.1 1 2\r\n"},
      {"version 1, a port beyond 65535", "PROXY TCP4 127.1.2.3 127.0.0.1 65536 2\r\n"},
      {"version 1, a word missing", "PROXY TCP4 127.1.2.3 127.0.0.1 1\r\n"},
      {"version 1, a word too many", "PROXY TCP4 127.1.2.3 127.0.0.1 1 2 3\r\n"},
      {"version 1, two spaces", "PROXY TCP4  127.1.2.3 127.0.0.1 1 2\r\n"},
      {"version 1, a line that never ends", "PROXY UNKNOWN " + std::string(200, 'x')},
      {"version 2, another version", version3},
      {"version 2, an unknown command", Version2(2, 0x11, kIpv4Addresses)},
      {"version 2, IPv4 too short", Version2(1, 0x11, kIpv4Addresses.substr(0, 8))},
      {"version 2, IPv6 too short", Version2(1, 0x21, kIpv4Addresses)},
      {"version 2, an unknown family", Version2(1, 0x41, kIpv4Addresses)},
      {"version 2, longer than we take", Version2(1, 0x11, kIpv4Addresses + std::string(kProxyHeaderLimit, 'x'))},
  };
  for (const Case& c : cases) {
    const ProxyHeader header = ParseProxyHeader(c.bytes);
    EXPECT_EQ(header.status, Status::Invalid) << c.what;
    EXPECT_FALSE(header.error.empty()) << c.what;
    EXPECT_TRUE(header.source.empty()) << c.what;
  }
}

}  // namespace
}  // namespace dg::accountd
