// The reachability probe over HTTPS, against servers this test starts on 127.0.0.1.
#include "platform/drivers/net/https_probe.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <string>

#include "platform/drivers/net/curl_http_client.h"
#include "platform/drivers/net/fake_http_client.h"
#include "platform/drivers/net/local_https_server.h"
#include "platform/drivers/net/test_pki.h"

namespace dg {
namespace {

using namespace std::chrono_literals;

constexpr auto kWait = 20s;  // generous bound for a transfer on loopback

TEST(HttpsProbe, AsksTheAccountServersHealthUnlessTheSettingsNameAnotherHost) {
  FakeHttpClient http;
  struct Case {
    const char* baseUrl;
    const char* host;
    const char* url;
  };
  const Case cases[] = {
      {"https://127.0.0.1:8443", "", "https://127.0.0.1:8443/healthz"},
      {"https://127.0.0.1:8443/", "", "https://127.0.0.1:8443/healthz"},
      {"https://127.0.0.1:8443/", "127.0.0.1", "https://127.0.0.1:8443/healthz"},  // the server's own host
      {"https://accounts.example.org/", "accounts.example.org", "https://accounts.example.org/healthz"},
      {"https://[::1]:9443", "[::1]", "https://[::1]:9443/healthz"},
      {"https://127.0.0.1:8443", "status.example.net", "https://status.example.net/"},  // named in the settings
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.baseUrl) + " / " + c.host);
    HttpsProbe probe(http, c.baseUrl);
    EXPECT_EQ(probe.ProbeUrl(c.host), c.url);
  }
  HttpsProbe probe(http, "https://127.0.0.1:8443");
  probe.Start("");
  ASSERT_EQ(http.Requests().size(), 1u);
  EXPECT_EQ(http.Requests()[0].url, "https://127.0.0.1:8443/healthz");
  EXPECT_EQ(http.Requests()[0].method, HttpMethod::Get);
}

class HttpsProbeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto& pki = test::SharedTestPki();
    ASSERT_TRUE(pki.ok) << "the openssl command could not make the test certificates";
    server_ = std::make_unique<test::LocalHttpsServer>(pki.serverCert, pki.serverKey);
    ASSERT_TRUE(server_->valid());
    server_->server().Get("/healthz", [this](const httplib::Request&, httplib::Response& res) {
      ++asked_;
      res.status = status_;
      res.set_content("{}", "application/json");
    });
    ASSERT_GT(server_->Start(), 0);
  }
  std::unique_ptr<CurlHttpClient> Client(const std::string& caBundle) {
    HttpClientSettings settings;
    settings.caBundlePath = caBundle;
    settings.requestTimeout = 10s;
    return std::make_unique<CurlHttpClient>(settings);
  }
  std::unique_ptr<test::LocalHttpsServer> server_;
  std::atomic<int> asked_{0};
  std::atomic<int> status_{200};
};

// Any answer of the server says the network carries the game's traffic, whatever the
// status: what the server thinks of the player is the login's business.
TEST_F(HttpsProbeTest, AnyAnswerOfTheServerIsAReply) {
  auto http = Client(test::SharedTestPki().caCert);
  for (int status : {200, 503}) {
    SCOPED_TRACE(status);
    status_ = status;
    HttpsProbe probe(*http, server_->Url(""));
    auto attempt = probe.Start("");
    EXPECT_TRUE(attempt->WaitFinished(kWait));
    EXPECT_TRUE(attempt->done());
    EXPECT_GE(attempt->replyTimeMs(), 0);
  }
  EXPECT_EQ(asked_, 2);
}

// A server whose certificate this client does not trust still answered: the network is
// there, and the login that follows says the server cannot be used.
TEST_F(HttpsProbeTest, AHandshakeThatFailsOnTheCertificateIsAReplyToo) {
  auto http = Client(test::SharedTestPki().otherCaCert);
  HttpsProbe probe(*http, server_->Url(""));
  auto attempt = probe.Start("");
  EXPECT_TRUE(attempt->WaitFinished(kWait));
  EXPECT_EQ(asked_, 0) << "no request is made over a connection that did not verify";
}

// A refused connection is the server's host answering that nothing listens there: the
// network is there, and the login that follows shows the can't-reach-the-server screen.
TEST_F(HttpsProbeTest, ARefusedConnectionIsTheHostAnswering) {
  const std::string url = server_->Url("");
  server_->Stop();
  server_.reset();
  auto http = Client(test::SharedTestPki().caCert);
  HttpsProbe probe(*http, url);
  auto attempt = probe.Start("");
  EXPECT_TRUE(attempt->WaitFinished(kWait));
}

// A host that takes the connection and then says nothing, as a network that swallows the
// game's traffic would: no reply by the probe's time limit.
TEST(HttpsProbe, SilenceUntilTheTimeLimitIsNoReply) {
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 4), 0);  // the kernel completes the connect; nobody ever speaks
  socklen_t length = sizeof address;
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  HttpClientSettings settings;
  settings.connectTimeout = 1s;
  settings.requestTimeout = 1s;
  CurlHttpClient http(settings);
  HttpsProbe probe(http, "https://127.0.0.1:" + std::to_string(ntohs(address.sin_port)));
  auto attempt = probe.Start("");
  EXPECT_FALSE(attempt->WaitFinished(kWait));
  EXPECT_FALSE(attempt->done());
  EXPECT_EQ(attempt->replyTimeMs(), -1);
  close(listener);
}

}  // namespace
}  // namespace dg
