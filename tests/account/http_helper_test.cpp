// The HTTP routines against HTTPS servers on 127.0.0.1 (ephemeral ports, the test CA),
// through the real libcurl client, and against the scripted client where a test needs to
// hold an answer back.
#include "account/http_helper.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "account/account_test_env.h"
#include "platform/drivers/net/local_https_server.h"
#include "platform/drivers/net/test_pki.h"
#include "platform/log/log.h"
#include "platform/drivers/net/curl_http_client.h"
#include "platform/drivers/net/fake_http_client.h"
#include "support/game_test.h"

namespace dg {
namespace {

using namespace std::chrono_literals;

// Runs the routines of a test.
class Runner final : public Component {};

// What one routine reported.
struct Outcome {
  // Counters and not flags, so that a callback that runs twice fails a test.
  int texts = 0;
  int errors = 0;
  std::string body;
  // Empty until an error callback runs. The message can stay empty even then: a GET answered with
  // 204 reports a code alone.
  std::optional<int64_t> code;
  std::optional<std::string> message;

  // The callbacks hold a pointer to this object, so it must be neither moved nor destroyed while
  // the routine can still call back.
  HttpHelper::TextCallback Text() {
    return [this](const std::string& b) {
      ++texts;
      body = b;
    };
  }
  HttpHelper::ErrorCallback Error() {
    return [this](const ResponseError& e) {
      ++errors;
      code = e.errCode();
      message = e.errMsg();
    };
  }
  bool Reported() const { return texts + errors > 0; }
};

class HttpHelperTest : public testing::GameTest {
 protected:
  HttpHelperTest() : server_(Pki().serverCert, Pki().serverKey) {
    Serve();
    port_ = server_.Start();
    UseClient(DefaultSettings());
    runner_ = world().CreateObject("Runner")->AddComponent<Runner>();
  }
  ~HttpHelperTest() override {
    // A /slow handler may still be waiting, for up to 10 s; waking it first keeps the shutdown
    // from sitting that out.
    ReleaseSlowAnswers();
    // The client first: a connection it keeps alive would hold the server's stop back.
    hostServices.http = nullptr;
    // The tracking client refers to *curl_, so it goes first.
    tracking_.reset();
    curl_.reset();
    // Stopped here and not left to the member's destructor: the handlers use mutex_ and released_,
    // which are declared after server_ and so are destroyed before it.
    server_.Stop();
  }

  static const test::TestPki& Pki() { return test::SharedTestPki(); }

  // Tests copy these and change a single field. The CA bundle is the test CA, without which the
  // server's certificate would not verify.
  static HttpClientSettings DefaultSettings() {
    HttpClientSettings s;
    s.caBundlePath = Pki().caCert;
    s.connectTimeout = 5s;
    s.requestTimeout = 10s;
    return s;
  }

  // Replaces the client, at the start and between table rows. The old wrapper is dropped before
  // the client it refers to, and hostServices.http is set last, so no routine may be in the middle
  // of a request during the change.
  void UseClient(const HttpClientSettings& settings) {
    tracking_.reset();
    curl_ = std::make_unique<CurlHttpClient>(settings);
    tracking_ = std::make_unique<test::TrackingHttpClient>(*curl_);
    hostServices.http = tracking_.get();
  }

  void Serve() {
    auto& s = server_.server();
    s.Get("/ok", [](const httplib::Request&, httplib::Response& r) { r.set_content("hello", "text/plain"); });
    s.Get("/empty", [](const httplib::Request&, httplib::Response& r) { r.status = 200; });
    s.Get("/missing", [](const httplib::Request&, httplib::Response& r) {
      r.status = 404;
      r.set_content("no such page", "text/plain");
    });
    s.Get("/nothing", [](const httplib::Request&, httplib::Response& r) { r.status = 204; });
    s.Get("/created", [](const httplib::Request&, httplib::Response& r) { r.status = 201; });
    s.Get("/broken", [](const httplib::Request&, httplib::Response& r) { r.status = 500; });
    s.Get("/big",
          [](const httplib::Request&, httplib::Response& r) { r.set_content(std::string(4096, 'x'), "text/plain"); });
    s.Get("/slow", [this](const httplib::Request&, httplib::Response& r) {
      std::unique_lock lock(mutex_);
      released_.wait_for(lock, 10s, [this] { return slowReleased_; });
      r.set_content("late", "text/plain");
    });
    s.Get("/counted", [this](const httplib::Request&, httplib::Response& r) {
      std::lock_guard lock(mutex_);
      ++counted_;
      r.set_content("counted", "text/plain");
    });
  }

  // The flag is set under the mutex so that a handler cannot test it, miss the notification and
  // then sleep. It is not set back: from then on /slow answers at once.
  void ReleaseSlowAnswers() {
    {
      std::lock_guard lock(mutex_);
      slowReleased_ = true;
    }
    released_.notify_all();
  }

  std::string Url(const std::string& path) const { return server_.Url(path); }

  // Runs the routine on the runner until `done` holds (or 20 s of real time passed).
  bool Run(Routine routine, const std::function<bool()>& done) {
    // StartRoutine already runs the routine up to its first wait, so the request is out before the
    // first frame is pumped.
    runner_->StartRoutine(std::move(routine));
    return test::PumpUntil(world(), *tracking_, done);
  }
  // Runs until the routine's transfer has completed and a few frames have passed.
  void RunToEnd(Routine routine) {
    const size_t before = tracking_->Requests().size();
    runner_->StartRoutine(std::move(routine));
    // The request has to be out by the time StartRoutine returns. A failed ASSERT leaves only this
    // function, which must return void for it; the calling test goes on.
    ASSERT_EQ(tracking_->Requests().size(), before + 1) << "the routine sent no request";
    while (tracking_->WaitForOne(20s)) Step();
    // The transfer is complete, but the routine handles the result in a frame; the extra ones also
    // give a stray callback time to show.
    for (int i = 0; i < 3; ++i) Step();
  }

  test::LocalHttpsServer server_;
  int port_ = -1;
  std::unique_ptr<CurlHttpClient> curl_;
  std::unique_ptr<test::TrackingHttpClient> tracking_;
  Runner* runner_ = nullptr;

  std::mutex mutex_;
  std::condition_variable released_;
  bool slowReleased_ = false;
  int counted_ = 0;
};

TEST_F(HttpHelperTest, StatusesAreClassifiedAsTheTableSays) {
  ASSERT_TRUE(Pki().ok);
  ASSERT_GT(port_, 0);
  struct Case {
    const char* name;
    const char* path;
    int texts;
    std::optional<int64_t> code;
    std::optional<std::string> message;
  };
  const Case cases[] = {
      {"GET 200", "/ok", 1, std::nullopt, std::nullopt},
      // A GET sees an HTTP error status as a failed request: -1 and the status line.
      {"GET 404", "/missing", 0, -1, "HTTP/1.1 404 Not Found"},
      {"GET 500", "/broken", 0, -1, "HTTP/1.1 500 Internal Server Error"},
      {"GET 204", "/nothing", 0, 204, std::nullopt},
      {"GET 201", "/created", 0, 201, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome out;
    ASSERT_TRUE(Run(HttpHelper::RequestGet(Url(c.path), out.Text(), out.Error()), [&] { return out.Reported(); }));
    for (int i = 0; i < 3; ++i) Step();
    EXPECT_EQ(out.texts, c.texts);
    EXPECT_EQ(out.errors, c.texts == 0 ? 1 : 0);
    EXPECT_EQ(out.code, c.code);
    EXPECT_EQ(out.message, c.message);
  }
}

// "hello" must show up in the log as 5 bytes and the empty body as 0, with the word itself in no
// line.
TEST_F(HttpHelperTest, GetLogsTheSizeOfTheBodyAtDebugLevelNeverItsText) {
  LogCapture log;
  Outcome ok, empty;
  ASSERT_TRUE(Run(HttpHelper::RequestGet(Url("/ok"), ok.Text(), ok.Error()), [&] { return ok.Reported(); }));
  ASSERT_TRUE(
      Run(HttpHelper::RequestGet(Url("/empty"), empty.Text(), empty.Error()), [&] { return empty.Reported(); }));
  EXPECT_EQ(ok.body, "hello");
  EXPECT_EQ(empty.texts, 1);
  EXPECT_EQ(empty.body, "");
  EXPECT_EQ(log.LevelOf("内容:5 bytes"), LogLevel::Debug);
  EXPECT_EQ(log.LevelOf("内容:0 bytes"), LogLevel::Debug);
  for (const std::string& line : log.Lines()) EXPECT_EQ(line.find("hello"), std::string::npos) << line;
}

TEST_F(HttpHelperTest, TransportFailuresGiveMinusOneWithTheDescription) {
  // A port that nothing listens on any more.
  test::LocalHttpsServer closed(Pki().serverCert, Pki().serverKey);
  const int closedPort = closed.Start();
  ASSERT_GT(closedPort, 0);
  const std::string refused = closed.Url("/ok");
  closed.Stop();

  struct Case {
    const char* name;
    HttpClientSettings settings;
    std::string url;
  };
  HttpClientSettings shortLimit = DefaultSettings();
  shortLimit.requestTimeout = 300ms;
  HttpClientSettings smallBodies = DefaultSettings();
  smallBodies.maxBodyBytes = 1024;
  HttpClientSettings otherCa = DefaultSettings();
  otherCa.caBundlePath = Pki().otherCaCert;
  const Case cases[] = {
      {"unreachable port", DefaultSettings(), refused},
      {"server slower than the time limit", shortLimit, Url("/slow")},
      {"body over the limit", smallBodies, Url("/big")},
      {"certificate from another CA", otherCa, Url("/ok")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UseClient(c.settings);
    Outcome out;
    ASSERT_TRUE(Run(HttpHelper::RequestGet(c.url, out.Text(), out.Error()), [&] { return out.Reported(); }));
    EXPECT_EQ(out.texts, 0);
    EXPECT_EQ(out.code, -1);
    ASSERT_TRUE(out.message.has_value());
    EXPECT_FALSE(out.message->empty());
  }
}

TEST_F(HttpHelperTest, AbsentCallbacksStillSendAndDropTheOutcome) {
  RunToEnd(HttpHelper::RequestGet(Url("/counted"), nullptr, nullptr));
  RunToEnd(HttpHelper::RequestGet(Url("/missing"), nullptr, nullptr));
  std::lock_guard lock(mutex_);
  EXPECT_EQ(counted_, 1);
}

TEST_F(HttpHelperTest, DebugLogsFailuresWithTheUrl) {
  HttpHelper::IsDebug = true;
  LogCapture log;
  Outcome get404, get204;
  Run(HttpHelper::RequestGet(Url("/missing"), nullptr, get404.Error()), [&] { return get404.Reported(); });
  Run(HttpHelper::RequestGet(Url("/nothing"), nullptr, get204.Error()), [&] { return get204.Reported(); });
  HttpHelper::IsDebug = false;
  EXPECT_TRUE(log.Contains("Get网络错误：" + Url("/missing") + ", HTTP/1.1 404 Not Found"));
  EXPECT_TRUE(log.Contains("Get请求报错：" + Url("/nothing") + ", 204"));
}

TEST(HttpHelperForLog, HidesTheAppKeyOnly) {
  const std::pair<const char*, const char*> cases[] = {
      {"https://h/api?timestamp=1&app_key=40213378650142&sign=ab",
       "https://h/api?timestamp=1&app_key=<hidden>&sign=ab"},
      {"https://h/api?app_key=k1", "https://h/api?app_key=<hidden>"},
      {"timestamp=1&app_key=k1&uid=u", "timestamp=1&app_key=<hidden>&uid=u"},
      {"app_key=k1&x=1&app_key=k2", "app_key=<hidden>&x=1&app_key=<hidden>"},
      {"https://h/api?xapp_key=k1&app_key=", "https://h/api?xapp_key=k1&app_key="},
      {"https://h/a.png", "https://h/a.png"},
  };
  for (const auto& [url, shown] : cases) EXPECT_EQ(HttpHelper::ForLog(url), shown) << url;
}

// ---------------------------------------------------------------- with the scripted client

class HttpHelperScriptedTest : public testing::GameTest {
 protected:
  // Answers wait here until the test calls CompleteAll, unless it turns on auto-completion, so a
  // test decides in which frame an answer arrives.
  HttpHelperScriptedTest() {
    hostServices.http = &fake_;
    runnerObject_ = world().CreateObject("Runner");
    runner_ = runnerObject_->AddComponent<Runner>();
  }
  FakeHttpClient fake_;
  GameObject* runnerObject_ = nullptr;
  Runner* runner_ = nullptr;
};

TEST_F(HttpHelperScriptedTest, NothingIsSentUntilTheRoutineStarts) {
  Outcome out;
  Routine routine = HttpHelper::RequestGet("https://127.0.0.1:9/x", out.Text(), out.Error());
  EXPECT_TRUE(fake_.Requests().empty());
  runner_->StartRoutine(std::move(routine));
  EXPECT_EQ(fake_.Requests().size(), 1u);
}

TEST_F(HttpHelperScriptedTest, WaitsAcrossFramesAndCallsBackOnTheMainThreadAfterTheAnswer) {
  fake_.Script("https://127.0.0.1:9/x", FakeHttpClient::Ok("late"));
  Outcome out;
  runner_->StartRoutine(HttpHelper::RequestGet("https://127.0.0.1:9/x", out.Text(), out.Error()));
  for (int i = 0; i < 5; ++i) Step();
  EXPECT_FALSE(out.Reported());
  // Completing hands the answer to the client; the routine takes it up in the next frame.
  EXPECT_EQ(fake_.CompleteAll(), 1);
  EXPECT_FALSE(out.Reported()) << "a callback ran outside the frame loop";
  Step();
  EXPECT_EQ(out.texts, 1);
  EXPECT_EQ(out.body, "late");
}

TEST_F(HttpHelperScriptedTest, ARoutineWhoseObjectIsDestroyedNeverCallsBack) {
  fake_.Script("https://127.0.0.1:9/x", FakeHttpClient::Ok("late"));
  Outcome out;
  runner_->StartRoutine(HttpHelper::RequestGet("https://127.0.0.1:9/x", out.Text(), out.Error()));
  Step();
  world().Destroy(runnerObject_);
  // A frame between the destruction and the answer, so that the answer finds the routine's owner
  // gone.
  Step();
  fake_.CompleteAll();
  for (int i = 0; i < 3; ++i) Step();
  EXPECT_FALSE(out.Reported());
}

TEST_F(HttpHelperScriptedTest, ACallbackThatThrowsEndsOnlyItsOwnRoutine) {
  fake_.SetAutoComplete(true);
  fake_.Script("https://127.0.0.1:9/x", FakeHttpClient::Ok("a"));
  LogCapture log;
  runner_->StartRoutine(HttpHelper::RequestGet(
      "https://127.0.0.1:9/x", [](const std::string&) { throw std::runtime_error("handler broke"); }, nullptr));
  // The exception does not leave Step; it ends up as a log line.
  Step();
  EXPECT_TRUE(log.Contains("handler broke"));
  Outcome next;
  // The same component has to be able to run new routines after the failed one.
  runner_->StartRoutine(HttpHelper::RequestGet("https://127.0.0.1:9/x", next.Text(), next.Error()));
  Step();
  EXPECT_EQ(next.texts, 1);
}

TEST_F(HttpHelperScriptedTest, TransportErrorsWithoutTextAreNamed) {
  fake_.SetAutoComplete(true);
  // With an empty description the message falls back to the name of the error value.
  fake_.Script("https://127.0.0.1:9/x", FakeHttpClient::Fails(HttpTransportError::Timeout, ""));
  Outcome out;
  runner_->StartRoutine(HttpHelper::RequestGet("https://127.0.0.1:9/x", out.Text(), out.Error()));
  Step();
  EXPECT_EQ(out.code, -1);
  EXPECT_EQ(out.message, "Timeout");
}

}  // namespace
}  // namespace dg
