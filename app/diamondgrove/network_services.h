#pragma once
// The game's network services made from the settings file: the HTTPS client for the
// account server ([account]: CA bundle, connect and request time limits, largest answer)
// and the reachability ping ([network]). The program keeps the object alive for as long
// as the host points at its services:
//
//   NetworkServices network(settings);
//   network.InstallInto(host);
//   …
//   hooks.beforeFrame = [&] { network.Settle(); };   // headless play only
#include <chrono>
#include <memory>

#include "core/game_settings.h"
#include "platform/host/host.h"
#include "platform/net/http_client.h"
#include "platform/net/icmp_ping.h"
#include "platform/net/ping.h"

namespace dg {

// The HTTP client's limits and trust from [account].
HttpClientSettings HttpSettingsFrom(const Settings& settings);
// The ping's give-up time from [network]: an attempt keeps trying as long as the start-up
// screen waits for it. Its TCP stand-in connects to the account server's port when the
// reachability host is the server's host, else to 443.
PingSettings PingSettingsFrom(const Settings& settings);

class NetworkServices {
 public:
  // A libcurl client and an ICMP ping (with its TCP stand-in) configured from `settings`.
  explicit NetworkServices(const Settings& settings);
  ~NetworkServices();
  NetworkServices(const NetworkServices&) = delete;
  NetworkServices& operator=(const NetworkServices&) = delete;

  // Points host.http and host.ping at these services.
  void InstallInto(Host& host);

  // For scripted headless play, called before each frame: blocks until every request and
  // ping started so far has finished (a request at most its time limit, a ping at most
  // its give-up time; each is waited for once). A script then sees an answer in the frame
  // after it was asked for, however fast the frames run, and plays the same every time.
  void Settle();

  HttpClient& http();
  Ping& ping();

  class Tracker;

 private:
  std::unique_ptr<HttpClient> curl_;
  std::unique_ptr<Ping> icmp_;
  std::unique_ptr<Tracker> tracker_;
};

}  // namespace dg
