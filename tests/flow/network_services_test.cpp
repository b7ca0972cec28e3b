// The game program's network services: settings to client limits, and the settle step of
// scripted headless play. Only 127.0.0.1 is used.
#include "diamondgrove/network_services.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/game_identity.h"
#include "platform/drivers/net/http_client.h"
#include "platform/drivers/net/ping.h"

namespace dg {
namespace {

using namespace std::chrono_literals;

TEST(NetworkServices, ClientLimitsAndTrustComeFromTheAccountSettings) {
  Settings settings;
  settings.account.ca_bundle = "/profile/ca.pem";
  settings.account.connect_timeout_seconds = 4;
  settings.account.request_timeout_seconds = 12;
  settings.account.max_body_bytes = 2048;
  const HttpClientSettings http = HttpSettingsFrom(settings);
  EXPECT_EQ(http.caBundlePath, "/profile/ca.pem");
  EXPECT_EQ(http.connectTimeout, 4s);
  EXPECT_EQ(http.requestTimeout, 12s);
  EXPECT_EQ(http.maxBodyBytes, 2048u);
  EXPECT_EQ(HttpSettingsFrom(Settings{}).requestTimeout, 30s);
  EXPECT_EQ(HttpSettingsFrom(Settings{}).maxBodyBytes, 1024u * 1024u);
}

TEST(NetworkServices, TheGameNamesItselfOnTheNetworkFromItsIdentity) {
  EXPECT_EQ(HttpSettingsFrom(Settings{}).userAgent, "DiamondGrove");
  EXPECT_EQ(HttpSettingsFrom(Settings{}).userAgent, GameIdentity().userAgent);
}

// The probe trusts what the account client trusts and gives up when the start-up screen does.
TEST(NetworkServices, TheProbeHasTheAccountsTrustAndTheChecksGiveUpTime) {
  Settings settings;
  settings.account.ca_bundle = "/profile/ca.pem";
  settings.account.request_timeout_seconds = 30;
  settings.network.ping_timeout_seconds = 7;
  const HttpClientSettings probe = ProbeSettingsFrom(settings);
  EXPECT_EQ(probe.caBundlePath, "/profile/ca.pem");
  EXPECT_EQ(probe.connectTimeout, 7s);
  EXPECT_EQ(probe.requestTimeout, 7s);
  EXPECT_EQ(probe.userAgent, GameIdentity().userAgent);
}

TEST(NetworkServices, SettleWaitsUntilWhatWasAskedForHasFinished) {
  Settings settings;
  settings.account.base_url = "https://127.0.0.1:1/";
  settings.account.connect_timeout_seconds = 2;
  settings.account.request_timeout_seconds = 3;
  settings.network.reachability_host = "127.0.0.1";
  settings.network.ping_timeout_seconds = 1;
  NetworkServices network(settings);
  Host host;
  network.InstallInto(host);
  ASSERT_EQ(host.http, &network.http());
  ASSERT_EQ(host.ping, &network.ping());

  // Port 1 of this machine refuses at once, the request and the probe of the server alike,
  // and Settle waits for both.
  const auto transfer = host.http->Start(HttpRequest::Get("https://127.0.0.1:1/x"));
  const auto attempt = host.ping->Start("");
  const auto started = std::chrono::steady_clock::now();
  network.Settle();
  EXPECT_TRUE(transfer->done());
  EXPECT_FALSE(transfer->result().TransportOk());
  EXPECT_TRUE(attempt->done()) << "a refused connection is the host answering";
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
  // Nothing in flight: settling again returns at once.
  network.Settle();
}

}  // namespace
}  // namespace dg
