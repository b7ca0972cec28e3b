/*
 * Tests reachability with an HTTPS GET and decides which outcomes count as a reply. Start picks
 * the address through ProbeUrl and wraps the transfer in a ProbeAttempt, which keeps no state of
 * its own beyond its start time and the measured reply time. A transfer that ends without an
 * answer leaves the attempt not done for good.
 */
#include "platform/drivers/net/https_probe.h"

#include <cerrno>
#include <chrono>
#include <mutex>
#include <string_view>
#include <utility>

#include "platform/log/log.h"

namespace dg {
namespace {

using Clock = std::chrono::steady_clock;

// The host of an https:// address, without port or path ("https://[::1]:8443/x" → "[::1]").
std::string HostOf(const std::string& url) {
  constexpr std::string_view kScheme = "https://";
  if (url.rfind(kScheme, 0) != 0) return {};
  std::string authority = url.substr(kScheme.size());
  authority = authority.substr(0, authority.find_first_of("/?#"));
  // Drops a "user:password@" part, up to the last '@'.
  if (const size_t at = authority.rfind('@'); at != std::string::npos) authority = authority.substr(at + 1);
  const size_t colon = authority.rfind(':');
  // Only a colon with no ']' after it starts a port: "[::1]:8443" is cut to "[::1]", while in
  // "[::1]" the last colon belongs to the address.
  if (colon != std::string::npos && authority.find(']', colon) == std::string::npos) authority.resize(colon);
  return authority;
}

class ProbeAttempt final : public PingAttempt {
 public:
  explicit ProbeAttempt(std::shared_ptr<HttpTransfer> transfer) : transfer_(std::move(transfer)) {}

  bool done() const override { return transfer_->done() && Answered(transfer_->result()); }

  int replyTimeMs() const override {
    if (!done()) return -1;
    // The first look that sees the answer dates it: the game looks once a frame.
    std::call_once(dated_, [this] {
      replyMs_ =
          static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started_).count());
    });
    return replyMs_;
  }

  bool WaitFinished(std::chrono::milliseconds limit) const override {
    // The wait's own result is not enough: a transfer that finished with a timeout is done, but is
    // no reply.
    transfer_->WaitFor(limit);
    return done();
  }

 private:
  static bool Answered(const HttpResponse& r) {
    // A TLS failure means that a peer was reached, whatever its certificate.
    if (r.error == HttpTransportError::None || r.error == HttpTransportError::Tls) return true;
    // A host that refuses the connection answered: the network is there, the server is not.
    return r.error == HttpTransportError::ConnectionFailed && r.systemError == ECONNREFUSED;
  }

  std::shared_ptr<HttpTransfer> transfer_;
  const Clock::time_point started_ = Clock::now();
  mutable std::once_flag dated_;
  mutable int replyMs_ = -1;
};

}  // namespace

HttpsProbe::HttpsProbe(HttpClient& http, std::string accountBaseUrl)
    : http_(http), baseUrl_(std::move(accountBaseUrl)) {
  while (!baseUrl_.empty() && baseUrl_.back() == '/') baseUrl_.pop_back();
  baseHost_ = HostOf(baseUrl_);
}

std::string HttpsProbe::ProbeUrl(const std::string& host) const {
  // baseHost_ has no port but baseUrl_ keeps its own, so naming the bare host still probes the
  // configured port.
  if (host.empty() || host == baseHost_) return baseUrl_ + "/healthz";
  return "https://" + host + "/";
}

std::shared_ptr<PingAttempt> HttpsProbe::Start(const std::string& host) {
  const std::string url = ProbeUrl(host);
  log::Debug("reachability: asking " + url);
  return std::make_shared<ProbeAttempt>(http_.Start(HttpRequest::Get(url)));
}

}  // namespace dg
