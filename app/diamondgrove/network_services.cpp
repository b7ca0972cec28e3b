#include "network_services.h"

#include <chrono>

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
  return http;
}

PingSettings PingSettingsFrom(const Settings& settings) {
  PingSettings ping;
  ping.attemptTimeout = std::chrono::seconds(settings.network.ping_timeout_seconds);
  return ping;
}

NetworkServices MakeNetworkServices(const Settings& settings) {
  NetworkServices services;
  services.http = std::make_unique<CurlHttpClient>(HttpSettingsFrom(settings));
  services.ping = std::make_unique<IcmpPing>(PingSettingsFrom(settings));
  log::Info("network: account server " + settings.account.base_url + ", reachability host " +
            settings.network.reachability_host +
            (settings.account.ca_bundle.empty() ? std::string(", system CA roots")
                                                : ", CA bundle " + settings.account.ca_bundle));
  return services;
}

}  // namespace dg
