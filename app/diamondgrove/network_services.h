#pragma once
// The game's network services made from the settings file: the HTTPS client for the
// account server ([account]: CA bundle, connect and request time limits, largest answer)
// and the reachability ping ([network]). The program keeps the returned object alive for
// as long as the host points at its services.
//
//   NetworkServices net = MakeNetworkServices(settings);
//   net.InstallInto(host);
#include <memory>

#include "platform/host/host.h"
#include "platform/net/http_client.h"
#include "platform/net/icmp_ping.h"
#include "platform/net/ping.h"
#include "platform/settings/settings.h"

namespace dg {

struct NetworkServices {
  std::unique_ptr<HttpClient> http;
  std::unique_ptr<Ping> ping;

  // Points host.http and host.ping at these services.
  void InstallInto(Host& host) const {
    host.http = http.get();
    host.ping = ping.get();
  }
};

// The HTTP client's limits and trust from [account].
HttpClientSettings HttpSettingsFrom(const Settings& settings);
// The ping's give-up time from [network]: an attempt keeps trying as long as the start-up
// screen waits for it.
PingSettings PingSettingsFrom(const Settings& settings);

// A libcurl client and an ICMP ping (with its TCP stand-in) configured from `settings`.
NetworkServices MakeNetworkServices(const Settings& settings);

}  // namespace dg
