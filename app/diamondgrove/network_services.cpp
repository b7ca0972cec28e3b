#include "diamondgrove/network_services.h"

#include <charconv>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/game_identity.h"
#include "platform/log/log.h"
#include "platform/net/curl_http_client.h"
#include "platform/net/icmp_ping.h"

namespace dg {

HttpClientSettings HttpSettingsFrom(const Settings& settings) {
  const Settings::Account& account = settings.account;
  HttpClientSettings http;
  http.caBundlePath = account.ca_bundle;
  http.connectTimeout = std::chrono::seconds(account.connect_timeout_seconds);
  http.requestTimeout = std::chrono::seconds(account.request_timeout_seconds);
  http.maxBodyBytes = static_cast<size_t>(account.max_body_bytes);
  http.userAgent = GameIdentity().userAgent;
  return http;
}

namespace {

// The host and port of an https:// address ("https://127.0.0.1:8443/" → 127.0.0.1, 8443);
// port 443 when none is written, 0 when the address cannot be read.
std::pair<std::string, int> HostAndPort(const std::string& url) {
  constexpr std::string_view kScheme = "https://";
  if (url.rfind(kScheme, 0) != 0) return {"", 0};
  const std::string rest = url.substr(kScheme.size());
  const std::string authority = rest.substr(0, rest.find('/'));
  const size_t colon = authority.rfind(':');
  if (colon == std::string::npos || authority.find(']', colon) != std::string::npos) return {authority, 443};
  int port = 0;
  const std::string digits = authority.substr(colon + 1);
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
  if (error != std::errc() || end != digits.data() + digits.size() || port < 1 || port > 65535) {
    return {authority.substr(0, colon), 0};
  }
  return {authority.substr(0, colon), port};
}

}  // namespace

PingSettings PingSettingsFrom(const Settings& settings) {
  PingSettings ping;
  ping.attemptTimeout = std::chrono::seconds(settings.network.ping_timeout_seconds);
  ping.payload = GameIdentity().pingPayload;
  // Where the system permits no ICMP socket a TCP connect stands in for the echo. When the
  // reachability host is the account server's own host (a local profile), the connect goes
  // to the server's port: the one port known to listen there.
  const auto [serverHost, serverPort] = HostAndPort(settings.account.base_url);
  if (serverPort > 0 && serverHost == settings.network.reachability_host) {
    ping.tcpPort = static_cast<uint16_t>(serverPort);
  }
  return ping;
}

// Stands between the game and the real services and remembers what is in flight, so
// Settle knows what to wait for. Forgets what has finished.
class NetworkServices::Tracker final : public HttpClient, public Ping {
 public:
  Tracker(HttpClient& http, Ping& ping, std::chrono::milliseconds requestLimit, std::chrono::milliseconds pingLimit)
      : http_(http), ping_(ping), requestLimit_(requestLimit), pingLimit_(pingLimit) {}

  std::shared_ptr<HttpTransfer> Start(HttpRequest request) override {
    std::shared_ptr<HttpTransfer> transfer = http_.Start(std::move(request));
    std::lock_guard lock(mutex_);
    transfers_.push_back(transfer);
    return transfer;
  }

  std::shared_ptr<PingAttempt> Start(const std::string& host) override {
    std::shared_ptr<PingAttempt> attempt = ping_.Start(host);
    std::lock_guard lock(mutex_);
    attempts_.push_back(attempt);
    return attempt;
  }

  void Settle() {
    std::vector<std::shared_ptr<HttpTransfer>> transfers;
    std::vector<std::shared_ptr<PingAttempt>> attempts;
    {
      std::lock_guard lock(mutex_);
      transfers.swap(transfers_);
      attempts.swap(attempts_);
    }
    // A little over each limit: the transport ends the request itself at its limit.
    const auto slack = std::chrono::seconds(2);
    for (const auto& transfer : transfers) {
      if (!transfer->WaitFor(requestLimit_ + slack)) {
        log::Warning("headless: a request outlived its time limit; the script goes on without its answer");
      }
    }
    for (const auto& attempt : attempts) attempt->WaitFinished(pingLimit_ + slack);
  }

 private:
  HttpClient& http_;
  Ping& ping_;
  const std::chrono::milliseconds requestLimit_;
  const std::chrono::milliseconds pingLimit_;
  std::mutex mutex_;
  std::vector<std::shared_ptr<HttpTransfer>> transfers_;
  std::vector<std::shared_ptr<PingAttempt>> attempts_;
};

NetworkServices::NetworkServices(const Settings& settings) {
  const HttpClientSettings http = HttpSettingsFrom(settings);
  const PingSettings ping = PingSettingsFrom(settings);
  curl_ = std::make_unique<CurlHttpClient>(http);
  icmp_ = std::make_unique<IcmpPing>(ping);
  tracker_ = std::make_unique<Tracker>(*curl_, *icmp_, http.requestTimeout, ping.attemptTimeout);
  log::Info("network: account server " + settings.account.base_url + ", reachability host " +
            settings.network.reachability_host +
            (settings.account.ca_bundle.empty() ? std::string(", system CA roots")
                                                : ", CA bundle " + settings.account.ca_bundle));
}

NetworkServices::~NetworkServices() = default;  // the tracker goes first, then the services

void NetworkServices::InstallInto(Host& host) {
  host.http = tracker_.get();
  host.ping = tracker_.get();
}

void NetworkServices::Settle() { tracker_->Settle(); }

HttpClient& NetworkServices::http() { return *tracker_; }
Ping& NetworkServices::ping() { return *tracker_; }

}  // namespace dg
