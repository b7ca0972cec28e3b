#pragma once
// The game's network services made from the settings file: the HTTPS client for the
// account server ([account]: CA bundle, connect and request time limits, largest answer)
// and the reachability probe ([network]): an HTTPS request to the account server's
// /healthz (or to the host the settings name), never an ICMP echo. The program keeps the object alive for as long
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
#include "platform/drivers/net/http_client.h"
#include "platform/drivers/net/ping.h"

namespace dg {

// The HTTP client's limits and trust from [account].
HttpClientSettings HttpSettingsFrom(const Settings& settings);
// The probe's client: the account client's trust, with [network]'s give-up time as its
// connect and whole-request limits, so an attempt ends when the start-up screen stops
// waiting for it.
HttpClientSettings ProbeSettingsFrom(const Settings& settings);

class NetworkServices {
 public:
  // A libcurl client and the HTTPS reachability probe configured from `settings`.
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
  std::unique_ptr<HttpClient> probeCurl_;
  std::unique_ptr<Ping> probe_;
  std::unique_ptr<Tracker> tracker_;
};

}  // namespace dg
