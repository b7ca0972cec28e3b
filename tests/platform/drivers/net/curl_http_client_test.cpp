/*
 * Drives the curl-based client against a real HTTPS server on loopback, using certificates made
 * for the tests. SetUp registers the routes and starts the server; a test then builds a client,
 * calls Start for a transfer, and lets Finish wait for it and hand back the response. Failures
 * arrive in that same response as a transport error, separate from the HTTP status. The /slow
 * route blocks on a flag shared with the fixture, which gives the timeout, cancel and concurrency
 * cases a request that stays open. TearDown has to raise that flag before it takes the server
 * down.
 */
#include "platform/drivers/net/curl_http_client.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "platform/drivers/net/local_https_server.h"
#include "platform/drivers/net/test_pki.h"

namespace dg {
namespace {

using namespace std::chrono_literals;

// Applies to each Finish call on its own. It must stay well above the 1 s request timeout set in
// the slow-server test, or Finish would give up before the client reports its timeout.
constexpr auto kWait = 20s;  // generous bound for a transfer on loopback

// A port on 127.0.0.1 that nobody listens on: bound once, then released.
int UnusedPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 asks the system to pick a free port; getsockname then reads back which one it chose.
  address.sin_port = 0;
  socklen_t length = sizeof address;
  // ADD_FAILURE records the problem and carries on, so the socket is still closed. The fatal
  // ASSERT macros cannot be used here because the function returns a value.
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    ADD_FAILURE() << "no port on 127.0.0.1 to borrow: " << std::strerror(errno);
  close(fd);
  return ntohs(address.sin_port);
}

class CurlHttpClientTest : public ::testing::Test {
 protected:
  // A failed ASSERT here makes gtest skip the test body but still run TearDown, which therefore
  // has to cope with server_ being null.
  void SetUp() override {
    const auto& pki = test::SharedTestPki();
    ASSERT_TRUE(pki.ok) << "the openssl command could not make the test certificates";
    server_ = std::make_unique<test::LocalHttpsServer>(pki.serverCert, pki.serverKey);
    ASSERT_TRUE(server_->valid());
    auto& s = server_->server();
    s.Get("/ok", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("X-Grove", "leaf");
      res.set_content("hello", "text/plain");
    });
    s.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("nope", "text/plain");
    });
    s.Get("/nocontent", [](const httplib::Request&, httplib::Response& res) { res.status = 204; });
    s.Get("/empty", [](const httplib::Request&, httplib::Response& res) { res.set_content("", "text/plain"); });
    // The caller picks the body size through n, which must be present and numeric because
    // std::stoul throws otherwise. The size is known up front, so the response announces its
    // length.
    s.Get("/bytes", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(std::string(std::stoul(req.get_param_value("n")), 'x'), "application/octet-stream");
    });
    // Sends n bytes without announcing a length, so a client can only find the size by counting.
    // For n=200000 the provider runs four times: three chunks of 65536 bytes, then one of 3392.
    s.Get("/chunked", [](const httplib::Request& req, httplib::Response& res) {
      const size_t total = std::stoul(req.get_param_value("n"));
      res.set_chunked_content_provider("application/octet-stream",
                                       [total, sent = size_t{0}](size_t, httplib::DataSink& sink) mutable {
                                         // The sent counter lives in the mutable lambda, so each
                                         // request counts from zero; the minimum trims the last
                                         // chunk to what is left.
                                         const std::string chunk(std::min<size_t>(64 * 1024, total - sent), 'y');
                                         sent += chunk.size();
                                         sink.write(chunk.data(), chunk.size());
                                         if (sent >= total) sink.done();
                                         return true;
                                       });
    });
    // The prefix keeps an empty User-Agent, "agent=", distinct from a request that carries no such
    // header, "none".
    s.Get("/agent", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(req.has_header("User-Agent") ? "agent=" + req.get_header_value("User-Agent") : "none",
                      "text/plain");
    });
    // Returns the body unchanged and copies two request headers into response headers, so the test
    // can check from the client side what reached the server.
    s.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
      res.set_header("X-Seen-Type", req.get_header_value("Content-Type"));
      res.set_header("X-Seen-Test", req.get_header_value("X-Test"));
      res.set_content(req.body, "application/octet-stream");
    });
    s.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
      std::unique_lock lock(slowMutex_);
      // The predicate is checked before sleeping, so a request that arrives after the release
      // returns at once instead of waiting for a notification that has already passed.
      slowReleased_.wait(lock, [this] { return released_; });
      res.set_content("late", "text/plain");
    });
    // Comes last so that every route exists before the first request can arrive.
    ASSERT_GT(server_->Start(), 0);
  }

  void TearDown() override {
    {
      // Setting the flag under the mutex closes the gap between a handler's check of it and its
      // going to sleep; without the lock the notification could fall into that gap and be lost.
      std::lock_guard lock(slowMutex_);
      released_ = true;
    }
    slowReleased_.notify_all();
    // Explicit because server_ is declared first and would otherwise be destroyed last, after the
    // mutex and condition variable its handlers use.
    server_.reset();
  }

  // Sets only the CA bundle and leaves the other settings at their defaults, so each test changes
  // just the one it is about.
  HttpClientSettings TrustingSettings() const {
    HttpClientSettings settings;
    settings.caBundlePath = test::SharedTestPki().caCert;
    return settings;
  }

  std::string Url(const std::string& path) const { return server_->Url(path); }

  // Returns a copy, so the response stays usable once the transfer is let go. A wait that runs out
  // is recorded as a failure, but the result is still read, since a function with a return value
  // cannot use ASSERT.
  static HttpResponse Finish(const std::shared_ptr<HttpTransfer>& transfer) {
    EXPECT_TRUE(transfer->WaitFor(kWait)) << "the transfer never completed";
    return transfer->result();
  }

  std::unique_ptr<test::LocalHttpsServer> server_;
  std::mutex slowMutex_;
  std::condition_variable slowReleased_;
  bool released_ = false;
};

// A 404 is a completed exchange: TransportOk holds and the body is delivered, just as for a 200.
// One client serves all the cases in turn.
TEST_F(CurlHttpClientTest, GetReportsStatusAndBodyWhateverTheStatus) {
  struct Case {
    std::string path;
    int status;
    std::string body;
  };
  const Case cases[] = {
      {"/ok", 200, "hello"},
      {"/missing", 404, "nope"},
      {"/nocontent", 204, ""},
      {"/empty", 200, ""},
  };
  CurlHttpClient client(TrustingSettings());
  for (const auto& c : cases) {
    const HttpResponse response = Finish(client.Start(HttpRequest::Get(Url(c.path))));
    EXPECT_TRUE(response.TransportOk()) << c.path << ": " << response.errorText;
    EXPECT_EQ(response.status, c.status) << c.path;
    EXPECT_EQ(response.body, c.body) << c.path;
  }
}

TEST_F(CurlHttpClientTest, GetReturnsResponseHeaders) {
  CurlHttpClient client(TrustingSettings());
  const HttpResponse response = Finish(client.Start(HttpRequest::Get(Url("/ok"))));
  // The server sent X-Grove, so the lookup ignores case; a header that is absent reads as an empty
  // string.
  EXPECT_EQ(response.Header("x-grove"), "leaf");
  EXPECT_EQ(response.Header("Content-Type"), "text/plain");
  EXPECT_EQ(response.Header("X-Absent"), "");
}

TEST_F(CurlHttpClientTest, PostSendsRawBodyContentTypeAndHeaders) {
  CurlHttpClient client(TrustingSettings());
  std::string body = "{\"a\":1}";
  // The NUL sits after 7 bytes of a 14-byte body. Code that measured the body as a C string would
  // send only those 7, and the echo would not match.
  body.push_back('\0');
  body += "\xff tail";
  HttpRequest request = HttpRequest::Post(Url("/echo"), body, "application/json");
  request.headers.emplace_back("X-Test", "grove");
  const HttpResponse response = Finish(client.Start(request));
  ASSERT_TRUE(response.TransportOk()) << response.errorText;
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.body, body);
  EXPECT_EQ(response.Header("X-Seen-Type"), "application/json");
  EXPECT_EQ(response.Header("X-Seen-Test"), "grove");
}

TEST_F(CurlHttpClientTest, TheUserAgentIsThePrograms) {
  HttpClientSettings named = TrustingSettings();
  named.userAgent = "SomeGame/2";
  // The temporary client lives until the end of the full expression, so it outlasts Finish. Moving
  // Start into a statement of its own would destroy the client first and cancel the transfer.
  EXPECT_EQ(Finish(CurlHttpClient(named).Start(HttpRequest::Get(Url("/agent")))).body, "agent=SomeGame/2");
  EXPECT_EQ(Finish(CurlHttpClient(TrustingSettings()).Start(HttpRequest::Get(Url("/agent")))).body, "none")
      << "the engine sends no name of its own";
}

TEST_F(CurlHttpClientTest, RefusedConnectionIsATransportFailure) {
  CurlHttpClient client(TrustingSettings());
  const std::string url = "https://127.0.0.1:" + std::to_string(UnusedPort()) + "/ok";
  const HttpResponse response = Finish(client.Start(HttpRequest::Get(url)));
  EXPECT_EQ(response.error, HttpTransportError::ConnectionFailed) << response.errorText;
  EXPECT_EQ(response.systemError, ECONNREFUSED) << "the system's reason travels with it";
  EXPECT_FALSE(response.errorText.empty());
  // Status 0 means that no HTTP answer was received.
  EXPECT_EQ(response.status, 0);
}

TEST_F(CurlHttpClientTest, SlowServerRunsIntoTheRequestTimeout) {
  HttpClientSettings settings = TrustingSettings();
  settings.requestTimeout = 1s;
  CurlHttpClient client(settings);
  const auto transfer = client.Start(HttpRequest::Get(Url("/slow")));
  // Holds because /slow cannot answer before TearDown releases it, so only a Start that blocked
  // until the timeout could make the transfer done here.
  EXPECT_FALSE(transfer->done()) << "Start must not wait for the answer";
  const HttpResponse response = Finish(transfer);
  EXPECT_EQ(response.error, HttpTransportError::Timeout) << response.errorText;
  EXPECT_EQ(response.status, 0);
}

// The limit is inclusive: 1000 bytes pass and 1001 fail, with or without an announced length.
TEST_F(CurlHttpClientTest, BodyOverTheLimitAbortsTheTransfer) {
  struct Case {
    std::string path;
    bool tooLarge;
  };
  const Case cases[] = {
      {"/bytes?n=1000", false},     // exactly the limit
      {"/bytes?n=1001", true},      // announced length over the limit
      {"/chunked?n=1000", false},   // no announced length, exactly the limit
      {"/chunked?n=200000", true},  // no announced length: counted while it streams
  };
  HttpClientSettings settings = TrustingSettings();
  settings.maxBodyBytes = 1000;
  CurlHttpClient client(settings);
  for (const auto& c : cases) {
    const HttpResponse response = Finish(client.Start(HttpRequest::Get(Url(c.path))));
    if (c.tooLarge) {
      EXPECT_EQ(response.error, HttpTransportError::BodyTooLarge) << c.path << ": " << response.errorText;
      EXPECT_NE(response.errorText.find("body too large"), std::string::npos) << c.path;
      // An aborted transfer hands over no partial body, so the part already received cannot be
      // taken for a whole answer.
      EXPECT_TRUE(response.body.empty()) << c.path;
    } else {
      EXPECT_TRUE(response.TransportOk()) << c.path << ": " << response.errorText;
      EXPECT_EQ(response.body.size(), 1000u) << c.path;
    }
  }
}

TEST_F(CurlHttpClientTest, DefaultLimitIsOneMebibyte) {
  CurlHttpClient client(TrustingSettings());
  const HttpResponse fits = Finish(client.Start(HttpRequest::Get(Url("/bytes?n=1048576"))));
  EXPECT_TRUE(fits.TransportOk()) << fits.errorText;
  // One byte over 1048576 (1024 * 1024), sent without a length: sixteen chunks of 65536 fill the
  // limit exactly, and the seventeenth, a single byte, must trip it.
  const HttpResponse over = Finish(client.Start(HttpRequest::Get(Url("/chunked?n=1048577"))));
  EXPECT_EQ(over.error, HttpTransportError::BodyTooLarge);
}

TEST_F(CurlHttpClientTest, CertificateFromAnotherCaIsRefused) {
  HttpClientSettings settings;
  // A well-formed bundle, but not from the CA behind the server's certificate, so the refusal
  // comes from the chain check and not from an unreadable file.
  settings.caBundlePath = test::SharedTestPki().otherCaCert;
  CurlHttpClient client(settings);
  const HttpResponse response = Finish(client.Start(HttpRequest::Get(Url("/ok"))));
  EXPECT_EQ(response.error, HttpTransportError::Tls) << response.errorText;
  EXPECT_TRUE(response.body.empty());
}

TEST_F(CurlHttpClientTest, SystemTrustStoreRefusesTheTestCa) {
  CurlHttpClient client;  // no bundle: the system's CAs, which never signed our test CA
  const HttpResponse response = Finish(client.Start(HttpRequest::Get(Url("/ok"))));
  EXPECT_EQ(response.error, HttpTransportError::Tls) << response.errorText;
}

TEST_F(CurlHttpClientTest, CertificateForAnotherNameIsRefused) {
  // The certificate names IP 127.0.0.1 only; "localhost" reaches the same server but is not
  // the name it was issued for.
  CurlHttpClient client(TrustingSettings());
  const std::string url = Url("/ok").replace(8, 9, "localhost");
  const HttpResponse response = Finish(client.Start(HttpRequest::Get(url)));
  EXPECT_FALSE(response.TransportOk());
  EXPECT_NE(response.status, 200);
  if (response.error != HttpTransportError::ConnectionFailed) {  // localhost may be IPv6 only
    EXPECT_EQ(response.error, HttpTransportError::Tls) << response.errorText;
  }
}

TEST_F(CurlHttpClientTest, OnlyHttpAndHttpsAreFetched) {
  CurlHttpClient client(TrustingSettings());
  // Where this file exists, a client that left curl's file protocol enabled would return its
  // contents as the body.
  const HttpResponse response = Finish(client.Start(HttpRequest::Get("file:///etc/hostname")));
  EXPECT_FALSE(response.TransportOk());
  EXPECT_TRUE(response.body.empty());
}

TEST_F(CurlHttpClientTest, CancelEndsTheTransferAtOnce) {
  CurlHttpClient client(TrustingSettings());
  const auto transfer = client.Start(HttpRequest::Get(Url("/slow")));
  transfer->Cancel();
  // Checked without any wait: Cancel itself has to complete the transfer, not merely ask for it to
  // end soon.
  ASSERT_TRUE(transfer->done());
  EXPECT_EQ(transfer->result().error, HttpTransportError::Cancelled);
  transfer->Cancel();  // twice is harmless
  // The client still serves other requests.
  const HttpResponse next = Finish(client.Start(HttpRequest::Get(Url("/ok"))));
  EXPECT_EQ(next.status, 200);
}

TEST_F(CurlHttpClientTest, ClientGoingAwayCancelsWhatIsInFlight) {
  // Declared outside the block so that it outlives the client, whose destructor has to complete
  // the transfers still open.
  std::shared_ptr<HttpTransfer> transfer;
  {
    CurlHttpClient client(TrustingSettings());
    transfer = client.Start(HttpRequest::Get(Url("/slow")));
    // An abandoned transfer: the caller let go of it before it finished.
    client.Start(HttpRequest::Get(Url("/slow")));
  }
  // No wait here either. Had the destructor left the transfer open, a caller waiting on it would
  // have nothing left to finish it.
  ASSERT_TRUE(transfer->done());
  EXPECT_EQ(transfer->result().error, HttpTransportError::Cancelled);
  transfer->Cancel();  // after the client is gone: still safe
}

TEST_F(CurlHttpClientTest, ManyTransfersRunSideBySide) {
  CurlHttpClient client(TrustingSettings());
  // Started first, so a client that worked through its requests one at a time would be stuck here
  // and the eight quick ones would run out of time.
  const auto slow = client.Start(HttpRequest::Get(Url("/slow")));
  std::vector<std::shared_ptr<HttpTransfer>> quick;
  for (int i = 0; i < 8; ++i) quick.push_back(client.Start(HttpRequest::Get(Url("/ok"))));
  for (const auto& transfer : quick) EXPECT_EQ(Finish(transfer).status, 200);
  EXPECT_FALSE(slow->done()) << "a slow answer must not hold the others up";
  slow->Cancel();
}

}  // namespace
}  // namespace dg
