/*
 * Turns the settings into two HTTP clients, one for account requests and one with shorter-lived
 * probe limits of its own, and puts a Tracker in front of both. Code that goes through the host or
 * the accessors reaches the Tracker, which passes each start on and keeps a shared pointer to what
 * was started. Settle then takes those pointers and waits on them. The Tracker holds plain
 * references to the services, so they must be built before it and outlive it.
 */
#include "diamondgrove/network_services.h"

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "core/game_identity.h"
#include "platform/log/log.h"
#include "platform/drivers/net/curl_http_client.h"
#include "platform/drivers/net/https_probe.h"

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

HttpClientSettings ProbeSettingsFrom(const Settings& settings) {
  HttpClientSettings probe = HttpSettingsFrom(settings);
  probe.connectTimeout = std::chrono::seconds(settings.network.ping_timeout_seconds);
  probe.requestTimeout = probe.connectTimeout;
  return probe;
}

// Stands between the game and the real services and remembers what is in flight, so
// Settle knows what to wait for. Forgets what has finished.
class NetworkServices::Tracker final : public HttpClient, public Ping {
 public:
  // Both limits must match those the clients were built with, since Settle derives its longest
  // waits from them.
  Tracker(HttpClient& http, Ping& ping, std::chrono::milliseconds requestLimit, std::chrono::milliseconds pingLimit)
      : http_(http), ping_(ping), requestLimit_(requestLimit), pingLimit_(pingLimit) {}

  std::shared_ptr<HttpTransfer> Start(HttpRequest request) override {
    std::shared_ptr<HttpTransfer> transfer = http_.Start(std::move(request));
    // The lock covers just the push, so a slow start in the service does not hold up another
    // thread here.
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
      // Swapping the lists out under the lock leaves them empty for new starts and lets the long
      // waits below run unlocked. It is also why nothing is waited for twice.
      std::lock_guard lock(mutex_);
      transfers.swap(transfers_);
      attempts.swap(attempts_);
    }
    // A little over each limit: the transport ends the request itself at its limit.
    const auto slack = std::chrono::seconds(2);
    // Transfers are waited for in turn, each with its own allowance: with a 10 second limit, three
    // stuck requests could hold this loop for 36 seconds.
    for (const auto& transfer : transfers) {
      if (!transfer->WaitFor(requestLimit_ + slack)) {
        log::Warning("headless: a request outlived its time limit; the script goes on without its answer");
      }
    }
    // Unlike a request, a ping that outlasts its allowance leaves no warning here.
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
  const HttpClientSettings probe = ProbeSettingsFrom(settings);
  curl_ = std::make_unique<CurlHttpClient>(http);
  probeCurl_ = std::make_unique<CurlHttpClient>(probe);
  auto https = std::make_unique<HttpsProbe>(*probeCurl_, settings.account.base_url);
  // The URL is fetched before the move below, which leaves https null.
  const std::string probeUrl = https->ProbeUrl(settings.network.reachability_host);
  probe_ = std::move(https);
  tracker_ = std::make_unique<Tracker>(*curl_, *probe_, http.requestTimeout, probe.requestTimeout);
  log::Info("network: account server " + settings.account.base_url + ", reachability checked at " + probeUrl +
            (settings.account.ca_bundle.empty() ? std::string(", system CA roots")
                                                : ", CA bundle " + settings.account.ca_bundle));
}

// Defaulted here and not in the header, because unique_ptr can delete a Tracker only where its
// full definition is visible.
NetworkServices::~NetworkServices() = default;  // the tracker goes first, then the services

void NetworkServices::InstallInto(Host& host) {
  host.http = tracker_.get();
  host.ping = tracker_.get();
}

void NetworkServices::Settle() { tracker_->Settle(); }

HttpClient& NetworkServices::http() { return *tracker_; }
Ping& NetworkServices::ping() { return *tracker_; }

}  // namespace dg
