/*
 * Recognizes a PROXY protocol header at the front of a connection's received bytes, and reports
 * how many bytes it takes and which client address it names. ParseProxyHeader compares the bytes
 * with the two signatures and hands them to the version 1 text parser or the version 2 binary
 * parser. Nothing is kept between calls: while the answer is Incomplete, the caller has to come
 * back with the same bytes from the start plus what has arrived since.
 */
#include "proxy_header.h"

#include <arpa/inet.h>

#include <algorithm>
#include <charconv>
#include <vector>

namespace dg::accountd {
namespace {

constexpr std::string_view kVersion1 = "PROXY ";
// The explicit length keeps the zero byte inside the signature: built from the bare literal, the
// view would end after 4 bytes.
constexpr std::string_view kVersion2{"\r\n\r\n\0\r\nQUIT\n", 12};
constexpr size_t kVersion1Limit = 107;  // the longest line the protocol allows, CRLF included

ProxyHeader Invalid(std::string why) {
  ProxyHeader header;
  header.status = ProxyHeader::Status::Invalid;
  header.error = std::move(why);
  return header;
}

ProxyHeader Done(size_t length, std::string source) {
  ProxyHeader header;
  header.status = ProxyHeader::Status::Done;
  header.length = length;
  header.source = std::move(source);
  return header;
}

// The address in its usual spelling, from its bytes (4 or 16 of them).
std::string AddressText(int family, const void* bytes) {
  char text[INET6_ADDRSTRLEN] = {};
  return inet_ntop(family, bytes, text, sizeof(text)) != nullptr ? std::string(text) : std::string();
}

// The whole word must be digits: from_chars takes no sign or space for an unsigned number, reports
// overflow as an error, and stops early on "80x", which the end test refuses.
bool IsPort(std::string_view text) {
  unsigned port = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
  return !text.empty() && error == std::errc() && end == text.data() + text.size() && port <= 65535;
}

// "PROXY TCP4 SOURCE DESTINATION SPORT DPORT\r\n", or "PROXY UNKNOWN ...\r\n".
ProxyHeader ParseVersion1(std::string_view bytes) {
  const size_t end = bytes.substr(0, kVersion1Limit).find("\r\n");
  if (end == std::string_view::npos) {
    if (bytes.size() >= kVersion1Limit) return Invalid("a version 1 line longer than 107 bytes");
    return ProxyHeader{};
  }
  // ParseProxyHeader has matched the first 6 bytes and they hold no CR, so end is at least 6 and
  // the subtraction cannot wrap.
  const std::string_view line = bytes.substr(kVersion1.size(), end - kVersion1.size());
  std::vector<std::string_view> words;
  // An empty line still gives one empty word, so words[0] exists; two spaces in a row give an
  // empty word between them, which the checks below refuse for TCP4 and TCP6.
  for (size_t start = 0; start <= line.size();) {
    const size_t space = std::min(line.find(' ', start), line.size());
    words.push_back(line.substr(start, space - start));
    start = space + 1;
  }
  const size_t length = end + 2;
  if (words[0] == "UNKNOWN") return Done(length, "");
  const int family = words[0] == "TCP4" ? AF_INET : words[0] == "TCP6" ? AF_INET6 : AF_UNSPEC;
  if (family == AF_UNSPEC) return Invalid("a version 1 line of an unknown protocol");
  // The count is tested first, so that words[3] and words[4] exist when they are read.
  if (words.size() != 5 || !IsPort(words[3]) || !IsPort(words[4])) return Invalid("a malformed version 1 line");
  unsigned char address[16];
  unsigned char destination[16];
  const std::string source(words[1]), target(words[2]);
  // The destination is parsed only to check it. Both are copied to strings because inet_pton needs
  // a terminating zero, which a view lacks.
  if (inet_pton(family, source.c_str(), address) != 1 || inet_pton(family, target.c_str(), destination) != 1) {
    return Invalid("a version 1 line whose addresses are not of its protocol");
  }
  return Done(length, AddressText(family, address));
}

// The 12-byte signature, a version and command byte, a family byte, the length of what
// follows (big-endian), then the addresses and any extensions.
ProxyHeader ParseVersion2(std::string_view bytes) {
  if (bytes.size() < 16) return ProxyHeader{};
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  if (byte(12) >> 4 != 2) return Invalid("a version 2 signature with another version");
  const unsigned command = byte(12) & 0x0f;
  if (command > 1) return Invalid("a version 2 header with an unknown command");
  // Bytes 14 and 15 holding 0x01 0x04 mean 260 bytes after the fixed 16, so length is 276.
  const size_t length = 16 + (static_cast<size_t>(byte(14)) << 8 | byte(15));
  // Refused from the first 16 bytes alone, before Incomplete could ask the caller to gather up to
  // 65535 more.
  if (length > kProxyHeaderLimit) return Invalid("a version 2 header longer than we take");
  if (bytes.size() < length) return ProxyHeader{};
  // LOCAL: the balancer's own connection (its health checks); the addresses are not a client's.
  if (command == 0) return Done(length, "");
  const unsigned family = byte(13) >> 4;
  const size_t addresses = length - 16;
  if (family == 1) {
    // Two 4-byte addresses and two 2-byte ports make 12; for IPv6, two of 16 and the ports make
    // 36. Anything beyond is skipped but stays counted in length.
    if (addresses < 12) return Invalid("a version 2 header too short for its IPv4 addresses");
    return Done(length, AddressText(AF_INET, bytes.data() + 16));
  }
  if (family == 2) {
    if (addresses < 36) return Invalid("a version 2 header too short for its IPv6 addresses");
    return Done(length, AddressText(AF_INET6, bytes.data() + 16));
  }
  if (family == 0 || family == 3) return Done(length, "");  // no address, or a local socket's path
  return Invalid("a version 2 header of an unknown address family");
}

}  // namespace

ProxyHeader ParseProxyHeader(std::string_view bytes) {
  const size_t start = std::min(bytes.size(), kVersion2.size());
  // Only as many bytes as have arrived are compared, so a partial signature is not refused. Empty
  // input matches here and comes back Incomplete.
  if (bytes.substr(0, start) == kVersion2.substr(0, start)) return ParseVersion2(bytes);
  const size_t start1 = std::min(bytes.size(), kVersion1.size());
  if (bytes.substr(0, start1) == kVersion1.substr(0, start1)) {
    return bytes.size() < kVersion1.size() ? ProxyHeader{} : ParseVersion1(bytes);
  }
  return Invalid("no PROXY protocol header");
}

}  // namespace dg::accountd
