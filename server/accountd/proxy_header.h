#pragma once
// The PROXY protocol header (versions 1 and 2) that a balancer in TCP mode sends at the
// start of each connection it opens to us, naming the client it carries. Only the bytes a
// balancer listed in "trusted_proxies" sends are read this way; the header of anyone else
// is never believed.
#include <cstddef>
#include <string>
#include <string_view>

namespace dg::accountd {

// The longest header we take: a version 1 line is at most 107 bytes; version 2 is 16
// bytes and its addresses, and a balancer may add a few extensions after them.
constexpr size_t kProxyHeaderLimit = 16 + 1024;

struct ProxyHeader {
  enum class Status {
    Incomplete,  // a valid beginning: more bytes are needed
    Done,
    Invalid,  // not a PROXY header, or one we cannot read (`error` says why)
  };
  Status status = Status::Incomplete;
  size_t length = 0;   // bytes of the header, when Done; the TLS handshake follows them
  std::string source;  // the client's address, when Done; empty: the balancer speaks for
                       // itself (a health check: LOCAL, UNKNOWN or a family without address)
  std::string error;
};

// Reads the header at the start of `bytes` (everything received so far).
ProxyHeader ParseProxyHeader(std::string_view bytes);

}  // namespace dg::accountd
