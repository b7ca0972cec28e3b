/*
 * Keeps the one pointer to the installed Host and turns its service pointers into references,
 * ending the program through Require when one is null.
 */
#include "platform/host/host.h"

#include <cstdlib>
#include <string>

#include "platform/log/log.h"

namespace dg {
namespace {
Host g_empty;
Host* g_host = &g_empty;

template <class T>
T& Require(T* service, const char* name) {
  // The name goes to the log before the abort, so the output tells which field was left null.
  if (!service) {
    log::Error(std::string("platform service \"") + name +
               "\" is not installed: the program must fill dg::Host before the game runs");
    std::abort();
  }
  return *service;
}
}  // namespace

Host& host() { return *g_host; }
// Null selects g_empty, so host() still has an object to return when none is installed.
void SetHost(Host* h) { g_host = h ? h : &g_empty; }

KeyValueStore& Host::Store() const { return Require(store, "store"); }
AudioPlayer& Host::Audio() const { return Require(audio, "audio"); }
Haptics& Host::Vibration() const { return Require(haptics, "haptics"); }
Analytics& Host::Stats() const { return Require(analytics, "analytics"); }
HttpClient& Host::Http() const { return Require(http, "http"); }
Ping& Host::Pinger() const { return Require(ping, "ping"); }
AdSdk& Host::Ads() const { return Require(ads, "ads"); }

}  // namespace dg
