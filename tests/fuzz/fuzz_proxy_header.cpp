// The account server's reading of a balancer's PROXY protocol header: any bytes get one of
// three answers; a header read is within the bytes, names a client in the usual spelling
// of an IP address (or none), and reads the same whatever follows it (the TLS handshake).
//
// Input: the bytes a connection from a trusted balancer began with.
#include <arpa/inet.h>

#include <string>

#include "fuzz_support.h"
#include "proxy_header.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using dg::accountd::ProxyHeader;
  const std::string_view input = dg::fuzz::Text(data, size);
  const ProxyHeader header = dg::accountd::ParseProxyHeader(input);
  if (header.status == ProxyHeader::Status::Invalid) {
    dg::fuzz::Require(!header.error.empty(), "a refusal says why");
    return 0;
  }
  if (header.status == ProxyHeader::Status::Incomplete) {
    dg::fuzz::Require(size < dg::accountd::kProxyHeaderLimit, "more is asked for only below the limit");
    return 0;
  }
  dg::fuzz::Require(header.length >= 15 && header.length <= size, "a header read lies within the bytes");
  if (!header.source.empty()) {
    unsigned char bytes[16];
    char spelled[INET6_ADDRSTRLEN] = {};
    const int family = header.source.find(':') == std::string::npos ? AF_INET : AF_INET6;
    dg::fuzz::Require(inet_pton(family, header.source.c_str(), bytes) == 1 &&
                          inet_ntop(family, bytes, spelled, sizeof(spelled)) != nullptr && header.source == spelled,
                      "the client is an IP address in its usual spelling");
  }
  const ProxyHeader alone = dg::accountd::ParseProxyHeader(input.substr(0, header.length));
  const ProxyHeader followed = dg::accountd::ParseProxyHeader(std::string(input) + "\x16\x03\x01");
  for (const ProxyHeader* again : {&alone, &followed}) {
    dg::fuzz::Require(
        again->status == ProxyHeader::Status::Done && again->length == header.length && again->source == header.source,
        "the header reads the same whatever follows it");
  }
  return 0;
}
