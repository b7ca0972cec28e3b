#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "account/request_signer.h"
#include "account_service.h"
#include "account_store.h"
#include "accountd_cli.h"
#include "accountd_program.h"
#include "cors.h"
#include "https_server.h"
#include "platform/drivers/net/test_pki.h"
#include "test_databases.h"
#include "tls_client.h"
#include "platform/log/log.h"
#include "platform/drivers/net/curl_http_client.h"
#include "server_settings.h"

namespace dg::accountd {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::json;

constexpr int64_t kNow = 1767225600;  // the server's clock in these tests
constexpr const char* kAppKey = test::kTestAppKey;
constexpr const char* kSecret = test::kTestSecret;

std::string WriteSettings(const std::string& folder, int port, const std::string& extra = "",
                          const std::string& database = "accounts.sqlite") {
  return test::WriteServerSettings(folder, port, extra, database);
}

struct Answer {
  int httpStatus = 0;
  Json body;
};

using test::Engine;
using test::EngineName;
using test::FreshDatabase;

// The server in-process on an ephemeral port, with the game's signer and HTTP client as
// its client; once on each storage engine.
class AccountdTest : public ::testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test::SharedTestPki().ok) << "the openssl command could not make the test certificates";
    if (GetParam() == Engine::Postgres && !test::PostgresAvailable()) GTEST_SKIP() << test::PostgresSkipReason();
    folder_ = test::MakeTempFolder("dg-accountd");
    std::string why;
    const auto database = FreshDatabase(GetParam(), folder_, &why);
    ASSERT_TRUE(database.has_value()) << why;
    database_ = *database;
    settingsPath_ = WriteSettings(folder_, 0, ExtraSettings(), database_);
    std::string error;
    auto settings = LoadServerSettings(settingsPath_, &error);
    ASSERT_TRUE(settings.has_value()) << error;
    settings_ = *settings;
    StoreOptions options;
    options.clock = &clock_;
    store_ = AccountStore::Open(settings_.databasePath, &error, options);
    ASSERT_NE(store_, nullptr) << error;
    service_ = std::make_unique<AccountService>(settings_, ServiceStore(), clock_);
    server_ = std::make_unique<HttpsServer>(settings_, *service_, &clock_);
    ASSERT_TRUE(server_->Start(&error)) << error;
    HttpClientSettings clientSettings;
    clientSettings.caBundlePath = test::SharedTestPki().caCert;
    client_ = std::make_unique<CurlHttpClient>(clientSettings);
  }

  // More lines of the settings file, for fixtures that test the front's limits.
  virtual std::string ExtraSettings() const { return ""; }
  // The store the service works on (`store_` unless a fixture puts something in front of it).
  virtual AccountStore& ServiceStore() { return *store_; }

  void TearDown() override {
    client_.reset();
    if (server_) server_->Stop();
  }

  SigningKeys Keys(std::optional<std::string> uid = std::nullopt) const {
    SigningKeys keys;
    keys.appKey = kAppKey;
    keys.appSecret = kSecret;
    keys.version = "1.0.0";
    keys.userId = std::move(uid);
    return keys;
  }

  // The server accepts a sign once, and the clock here stands still: unless a test names
  // its stamp, each request is stamped a second before the one before it, as a player's
  // requests a second apart would be.
  std::string Query(const SigningKeys& keys, std::optional<int64_t> stamp = std::nullopt,
                    const RequestParams* extra = nullptr) {
    return BuildRequestData(keys, extra, false, stamp ? *stamp : kNow - stampsTaken_++).value();
  }

  Answer Get(const std::string& path, const std::string& query) {
    const std::string url = "https://127.0.0.1:" + std::to_string(server_->port()) + path + "?" + query;
    const auto transfer = client_->Start(HttpRequest::Get(url));
    EXPECT_TRUE(transfer->WaitFor(20s)) << path;
    const HttpResponse& response = transfer->result();
    EXPECT_TRUE(response.TransportOk()) << path << ": " << response.errorText;
    Answer answer;
    answer.httpStatus = response.status;
    answer.body = Json::parse(response.body, nullptr, false);
    EXPECT_FALSE(answer.body.is_discarded()) << path << " answered no JSON: " << response.body;
    return answer;
  }

  std::string Register() {
    const Answer answer = Get("/api_v2/auth/register", Query(Keys()));
    EXPECT_EQ(answer.body.value("code", -1), 0) << answer.body.dump();
    return answer.body["data"].value("uid", "");
  }

  Json Login(const std::string& uid) {
    const Answer answer = Get("/api_v2/auth/login", Query(Keys(uid)));
    EXPECT_EQ(answer.body.value("code", -1), 0) << answer.body.dump();
    return answer.body.contains("data") ? answer.body["data"] : Json::object();
  }

  int Admin(const std::string& arguments) {
    std::istringstream split(arguments);
    std::vector<std::string> args = {"--settings", settingsPath_};
    for (std::string word; split >> word;) args.push_back(word == "''" ? "" : word);
    std::ostringstream out, err;
    const int status = RunAdmin(args, out, err);
    // An operator's change reaches every instance within a second.
    clock_.AdvanceSeconds(1);
    return status;
  }

  std::string folder_;
  std::string database_;
  std::string settingsPath_;
  ServerSettings settings_;
  ManualWallClock clock_{kNow * 1000};
  std::unique_ptr<AccountStore> store_;
  std::unique_ptr<AccountService> service_;
  std::unique_ptr<HttpsServer> server_;
  std::unique_ptr<CurlHttpClient> client_;
  int64_t stampsTaken_ = 0;
};

TEST_P(AccountdTest, RegisterLoginUserInfoRoundTrip) {
  const Answer registered = Get("/api_v2/auth/register", Query(Keys()));
  EXPECT_EQ(registered.httpStatus, 200);
  EXPECT_EQ(registered.body["code"], 0);
  EXPECT_EQ(registered.body["msg"], "ok");
  const std::string uid = registered.body["data"]["uid"];
  ASSERT_EQ(uid.size(), 16u);

  const Json login = Login(uid);
  EXPECT_EQ(login["uid"], uid);
  EXPECT_EQ(login["has_black_list"], false);
  EXPECT_EQ(login["force_version"], "");
  EXPECT_EQ(login["force_version_url"], "");
  EXPECT_EQ(login["has_not_global_draw"], false);

  const Answer info = Get("/api_v2/h5/userinfo", Query(Keys(uid)));
  ASSERT_EQ(info.body["code"], 0) << info.body.dump();
  const Json& data = info.body["data"];
  for (const char* text : {"invitation_code", "from_invitation_code", "param_images", "param_name", "data_key",
                           "invitation_url", "invitation_reawrd_amount", "fill_invitation_reawrd_amount"}) {
    EXPECT_TRUE(data[text].is_string()) << text;
  }
  EXPECT_TRUE(data["invitation_amount"].is_number_integer());
  EXPECT_TRUE(data["invitation_reward"].is_number_integer());
  EXPECT_EQ(data["invitation_code"].get<std::string>().size(), 8u);

  const auto account = store_->Find(uid);
  ASSERT_TRUE(account.has_value());
  EXPECT_EQ(account->logins, 1);
  EXPECT_EQ(account->userInfoRequests, 1);
}

TEST_P(AccountdTest, LoginWithoutUidOpensAnAccount) {
  const Answer answer = Get("/api_v2/auth/login", Query(Keys()));
  ASSERT_EQ(answer.body["code"], 0) << answer.body.dump();
  const std::string uid = answer.body["data"]["uid"];
  EXPECT_TRUE(store_->Find(uid).has_value());
  EXPECT_EQ(Login(uid)["uid"], uid);
}

TEST_P(AccountdTest, BaseUrlWithTrailingSlashGivesADoubleSlashThatStillRoutes) {
  EXPECT_EQ(Get("//api_v2/auth/register", Query(Keys())).body["code"], 0);
}

TEST_P(AccountdTest, ValuesWithReservedCharactersSignAndTravelIntact) {
  const RequestParams extra = {{"unique_id", std::string("a b,c/d&e=f+g%\xe4\xbd\xa0")}};
  const Answer answer = Get("/api_v2/auth/register", Query(Keys(), kNow, &extra));
  EXPECT_EQ(answer.body["code"], 0) << answer.body.dump();
}

TEST_P(AccountdTest, FailedChecksAnswerACodeAndAMessage) {
  const std::string uid = Register();
  SigningKeys otherSecret = Keys(uid);
  otherSecret.appSecret = "ZZZZZZZZZZZZ";
  SigningKeys otherApp = Keys(uid);
  otherApp.appKey = "99999999999999";
  // A correctly signed request whose signature was then swapped for another's.
  std::string swapped = Query(Keys(uid));
  swapped.replace(swapped.size() - 40, 40, std::string(40, 'a'));
  // A repeated key appended after the signature was made.
  const std::string repeated = Query(Keys(uid)) + "&uid=" + uid;

  struct Case {
    std::string name;
    std::string path;
    std::string query;
    AnswerCode code;
  };
  const Case cases[] = {
      {"wrong secret", "/api_v2/auth/login", Query(otherSecret), AnswerCode::BadSign},
      {"swapped sign", "/api_v2/auth/login", swapped, AnswerCode::BadSign},
      {"changed value", "/api_v2/auth/login", Query(Keys(uid)).replace(0, 20, "timestamp=1767225601"),
       AnswerCode::BadSign},
      {"stale", "/api_v2/auth/login", Query(Keys(uid), kNow - 301), AnswerCode::StaleTimestamp},
      {"from the future", "/api_v2/auth/login", Query(Keys(uid), kNow + 301), AnswerCode::StaleTimestamp},
      {"unknown app key", "/api_v2/auth/login", Query(otherApp), AnswerCode::UnknownAppKey},
      {"unknown uid", "/api_v2/auth/login", Query(Keys("0000000000000000")), AnswerCode::UnknownUid},
      {"unknown uid info", "/api_v2/h5/userinfo", Query(Keys("0000000000000000")), AnswerCode::UnknownUid},
      {"info without uid", "/api_v2/h5/userinfo", Query(Keys()), AnswerCode::UidRequired},
      {"empty query", "/api_v2/auth/login", "", AnswerCode::MalformedQuery},
      {"no equals", "/api_v2/auth/login", "timestamp", AnswerCode::MalformedQuery},
      {"no key", "/api_v2/auth/login", "=1&app_key=1", AnswerCode::MalformedQuery},
      {"trailing ampersand", "/api_v2/auth/login", Query(Keys(uid)) + "&", AnswerCode::MalformedQuery},
      {"broken escape", "/api_v2/auth/login", "timestamp=%zz&app_key=1&version=1&sign=1", AnswerCode::MalformedQuery},
      {"repeated key", "/api_v2/auth/login", repeated, AnswerCode::MalformedQuery},
      {"missing sign", "/api_v2/auth/login", "timestamp=1767225600&app_key=12345678901234&version=1",
       AnswerCode::MalformedQuery},
      {"timestamp not a number", "/api_v2/auth/register",
       "timestamp=soon&app_key=12345678901234&version=1&sign=" + std::string(40, '0'), AnswerCode::MalformedQuery},
      {"timestamp overflow", "/api_v2/auth/register",
       "timestamp=99999999999999999999&app_key=12345678901234&version=1&sign=" + std::string(40, '0'),
       AnswerCode::MalformedQuery},
  };
  for (const auto& c : cases) {
    const Answer answer = Get(c.path, c.query);
    EXPECT_EQ(answer.httpStatus, 200) << c.name;
    EXPECT_EQ(answer.body.value("code", -1), static_cast<int>(c.code)) << c.name << ": " << answer.body.dump();
    EXPECT_FALSE(answer.body.value("msg", "").empty()) << c.name;
    EXPECT_FALSE(answer.body.contains("data")) << c.name;
  }
  // The edge of the window still counts as fresh, and nothing above disturbed the server.
  EXPECT_EQ(Get("/api_v2/auth/login", Query(Keys(uid), kNow - 300)).body["code"], 0);
  EXPECT_EQ(Get("/api_v2/auth/login", Query(Keys(uid), kNow + 300)).body["code"], 0);
  EXPECT_EQ(store_->Find(uid)->logins, 2);
}

// Over HTTPS: an answer to the listed page's origin carries its consent, another's none.
TEST_P(AccountdTest, AnswersTheListedPageOriginWithItsCorsConsent) {
  ServerSettings pages = settings_;
  pages.corsOrigins = {"http://127.0.0.1:8080"};
  HttpsServer server(pages, *service_);
  std::string error;
  ASSERT_TRUE(server.Start(&error)) << error;
  for (const std::string origin : {"http://127.0.0.1:8080", "http://127.0.0.1:9999"}) {
    HttpRequest request = HttpRequest::Get("https://127.0.0.1:" + std::to_string(server.port()) +
                                           "/api_v2/auth/register?" + Query(Keys()));
    request.headers.emplace_back("Origin", origin);
    const auto transfer = client_->Start(request);
    ASSERT_TRUE(transfer->WaitFor(20s));
    ASSERT_TRUE(transfer->result().TransportOk()) << transfer->result().errorText;
    EXPECT_EQ(transfer->result().Header("Access-Control-Allow-Origin"), origin == "http://127.0.0.1:8080" ? origin : "")
        << origin;
    EXPECT_EQ(transfer->result().Header("Vary"), "Origin");
  }
  server.Stop();
}

TEST_P(AccountdTest, UnknownPathIsNotFound) {
  const Answer answer = Get("/api_v2/auth/logout", Query(Keys()));
  EXPECT_EQ(answer.httpStatus, 404);
  EXPECT_EQ(answer.body["code"], 404);
}

TEST_P(AccountdTest, CashOutSwitchIsSeenByTheNextLoginWithoutRestart) {
  const std::string uid = Register();
  EXPECT_EQ(Login(uid)["has_not_global_draw"], false);
  ASSERT_EQ(Admin("switch cash-out off"), 0);
  EXPECT_EQ(Login(uid)["has_not_global_draw"], true);
  ASSERT_EQ(Admin("switch cash-out on"), 0);
  EXPECT_EQ(Login(uid)["has_not_global_draw"], false);
  EXPECT_EQ(Admin("switch cash-out maybe"), 2);
}

TEST_P(AccountdTest, BlacklistMarksTheAccountsLogins) {
  const std::string uid = Register();
  const std::string other = Register();
  ASSERT_EQ(Admin("blacklist add " + uid), 0);
  EXPECT_EQ(Login(uid)["has_black_list"], true);
  EXPECT_EQ(Login(other)["has_black_list"], false);
  ASSERT_EQ(Admin("blacklist remove " + uid), 0);
  EXPECT_EQ(Login(uid)["has_black_list"], false);
  EXPECT_EQ(Admin("blacklist add 0000000000000000"), 1);
}

TEST_P(AccountdTest, ForceVersionIsAnsweredUntilCleared) {
  const std::string uid = Register();
  ASSERT_EQ(Admin("force-version 1.10 https://example.org/get"), 0);
  Json login = Login(uid);
  EXPECT_EQ(login["force_version"], "1.10");
  EXPECT_EQ(login["force_version_url"], "https://example.org/get");
  ASSERT_EQ(Admin("force-version ''"), 0);
  login = Login(uid);
  EXPECT_EQ(login["force_version"], "");
  EXPECT_EQ(login["force_version_url"], "");
}

TEST_P(AccountdTest, LogsOneLinePerRequestWithoutSecretOrSign) {
  const std::string uid = Register();
  LogCapture log;
  const std::string query = Query(Keys(uid));
  const std::string sign = query.substr(query.size() - 40);
  EXPECT_EQ(Get("/api_v2/auth/login", query).body["code"], 0);
  SigningKeys wrong = Keys(uid);
  wrong.appSecret = "ZZZZZZZZZZZZ";
  Get("/api_v2/auth/login", Query(wrong));
  const auto lines = log.Lines();
  int requestLines = 0;
  for (const auto& line : lines) {
    EXPECT_EQ(line.find(kSecret), std::string::npos) << line;
    EXPECT_EQ(line.find(sign), std::string::npos) << line;
    EXPECT_EQ(line.find("sign="), std::string::npos) << line;
    if (line.find("accountd: /api_v2/auth/login") != std::string::npos) ++requestLines;
  }
  EXPECT_EQ(requestLines, 2);
  EXPECT_TRUE(log.Contains("accountd: /api_v2/auth/login ok uid=" + uid));
  EXPECT_TRUE(log.Contains("accountd: /api_v2/auth/login refused 1003 (bad sign) uid=" + uid));
}

TEST_P(AccountdTest, UserInfoRequestsAreCountedPerUid) {
  const std::string uid = Register();
  const std::string other = Register();
  Login(uid);
  EXPECT_EQ(store_->Find(uid)->userInfoRequests, 0);
  Get("/api_v2/h5/userinfo", Query(Keys(uid)));
  Get("/api_v2/h5/userinfo", Query(Keys(uid)));
  EXPECT_EQ(store_->Find(uid)->userInfoRequests, 2);
  EXPECT_EQ(store_->Find(other)->userInfoRequests, 0);
  std::ostringstream out, err;
  ASSERT_EQ(RunAdmin({"--settings", settingsPath_, "show", uid}, out, err), 0);
  EXPECT_NE(out.str().find("userinfo_requests=2"), std::string::npos) << out.str();
}

TEST_P(AccountdTest, ASignedRequestIsAcceptedOnce) {
  const std::string uid = Register();
  struct Case {
    std::string name;
    std::string path;
  };
  const Case cases[] = {{"login", "/api_v2/auth/login"}, {"user info", "/api_v2/h5/userinfo"}};
  for (const auto& c : cases) {
    const std::string query = Query(Keys(uid));
    const Answer first = Get(c.path, query);
    ASSERT_EQ(first.body.value("code", -1), 0) << c.name << ": " << first.body.dump();
    const Answer replayed = Get(c.path, query);
    EXPECT_EQ(replayed.httpStatus, 200) << c.name;
    EXPECT_EQ(replayed.body.value("code", -1), static_cast<int>(AnswerCode::BadSign)) << c.name;
    EXPECT_EQ(replayed.body.value("msg", ""), "sign already used") << c.name;
    EXPECT_FALSE(replayed.body.contains("data")) << c.name;
  }
  // The replays changed nothing.
  EXPECT_EQ(store_->Find(uid)->logins, 1);
  EXPECT_EQ(store_->Find(uid)->userInfoRequests, 1);

  // A sign covers the parameters, not the path: the game's login and user-info requests of
  // one second carry the same sign, and both are answered.
  const std::string sameSecond = Query(Keys(uid));
  EXPECT_EQ(Get("/api_v2/auth/login", sameSecond).body["code"], 0);
  EXPECT_EQ(Get("/api_v2/h5/userinfo", sameSecond).body["code"], 0);
  // A request that failed leaves its sign unused.
  const std::string unknown = Query(Keys("0000000000000000"));
  EXPECT_EQ(Get("/api_v2/auth/login", unknown).body["code"], static_cast<int>(AnswerCode::UnknownUid));
  EXPECT_EQ(Get("/api_v2/auth/login", unknown).body["code"], static_cast<int>(AnswerCode::UnknownUid));
}

// A request without a uid says nothing that tells one install from another: two fresh
// installs of one version that register (or log in to open an account) in the same second
// send the same signed request, and each gets an account of its own.
TEST_P(AccountdTest, TwoNewInstallsInTheSameSecondEachGetAnAccount) {
  for (const char* path : {"/api_v2/auth/register", "/api_v2/auth/login"}) {
    SCOPED_TRACE(path);
    const std::string query = Query(Keys());
    const Answer first = Get(path, query);
    const Answer second = Get(path, query);
    ASSERT_EQ(first.body.value("code", -1), 0) << first.body.dump();
    ASSERT_EQ(second.body.value("code", -1), 0) << second.body.dump();
    EXPECT_NE(first.body["data"]["uid"], second.body["data"]["uid"]);
  }
}

// Two servers on one database: a sign used at one is refused at the other.
TEST_P(AccountdTest, ASignUsedAtOneInstanceIsRefusedAtAnother) {
  const std::string uid = Register();
  std::string error;
  auto otherStore = AccountStore::Open(database_, &error);
  ASSERT_NE(otherStore, nullptr) << error;
  AccountService other(settings_, *otherStore, clock_);
  const std::string query = Query(Keys(uid));
  EXPECT_EQ(Get("/api_v2/auth/login", query).body["code"], 0);
  const ServiceAnswer replayed = other.Handle("/api_v2/auth/login", query);
  EXPECT_EQ(replayed.code, AnswerCode::BadSign);
  EXPECT_EQ(replayed.body, R"({"code":1003,"msg":"sign already used"})");
  EXPECT_EQ(other.Handle("/api_v2/auth/login", Query(Keys(uid))).code, AnswerCode::Ok);
}

INSTANTIATE_TEST_SUITE_P(Engines, AccountdTest, ::testing::Values(Engine::Sqlite, Engine::Postgres), EngineName);

// The HTTPS front, byte by byte: a client of its own at the TLS level, so the tests see
// exactly what the server sends and when it closes a connection.
class FrontTest : public AccountdTest {
 protected:
  // Deadlines and caps far above anything a test reaches, unless a test sets its own.
  std::string ExtraSettings() const override {
    std::map<std::string, std::string> values = {
        {"request_deadline_ms", "60000"}, {"max_connections_per_address", "1000"}, {"register_burst", "1000"}};
    for (const auto& [key, value] : Extra()) values[key] = value;
    std::string text;
    for (const auto& [key, value] : values) text += key + " = " + value + "\n";
    return text;
  }
  virtual std::map<std::string, std::string> Extra() const { return {}; }

  std::unique_ptr<test::TlsClient> NewClient() const {
    return std::make_unique<test::TlsClient>(test::SharedTestPki().caCert);
  }
  // A client past its handshake, from `from`.
  std::unique_ptr<test::TlsClient> Connected(const std::string& from = "127.0.0.1") const {
    auto client = NewClient();
    EXPECT_TRUE(client->Connect(server_->port(), from)) << from;
    EXPECT_TRUE(client->Handshake()) << from;
    return client;
  }
  static std::string Request(const std::string& target, const std::string& headers = "") {
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers + "\r\n";
  }
  std::string LoginTarget(const std::string& uid) { return "/api_v2/auth/login?" + Query(Keys(uid)); }
  // The head the game reads on every JSON answer of a kept-alive connection.
  static std::string KeptAliveHead(int status, const std::string& reason, size_t length) {
    return "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Length: " + std::to_string(length) +
           "\r\nContent-Type: application/json; charset=utf-8\r\nKeep-Alive: timeout=60\r\n";
  }
};

TEST_P(FrontTest, SlowAndIdleClientsDoNotHoldBackALegitimateRequest) {
  // Far more than a thread per connection could serve: connections that never begin their
  // handshake, ones that stop in the middle of it, and ones that stop in a request's header.
  std::vector<std::unique_ptr<test::TlsClient>> slow;
  for (int i = 0; i < 60; ++i) {
    auto client = NewClient();
    ASSERT_TRUE(client->Connect(server_->port()));
    if (i % 3 == 1) {
      EXPECT_TRUE(client->Send(std::string("\x16\x03\x01\x02\x00", 5)));
    }
    if (i % 3 == 2) {
      ASSERT_TRUE(client->Handshake());
      EXPECT_TRUE(client->Send("GET /api_v2/auth/login?uid=1 HTTP/1.1\r\nHo"));
    }
    slow.push_back(std::move(client));
  }
  const std::string uid = Register();
  ASSERT_FALSE(uid.empty());
  EXPECT_EQ(Login(uid).value("uid", ""), uid);
  for (auto& client : slow) EXPECT_FALSE(client->ClosedWithin(0)) << "a slow client was cut before its deadline";
}

class FrontDeadlineTest : public FrontTest {
 protected:
  std::map<std::string, std::string> Extra() const override { return {{"request_deadline_ms", "200"}}; }
};

// However a client trickles its bytes, one deadline covers the handshake, and one the whole
// request: the server closes the connection. Each client sends a byte every 20 ms until
// then (the guard of 1,000 bytes is far beyond a 200 ms deadline).
TEST_P(FrontDeadlineTest, TricklingClientsAreClosedAtTheDeadline) {
  struct Case {
    const char* what;
    bool handshake;
    std::string opening;  // sent at once, before the trickle
    char trickle;         // 0: nothing more is sent
  };
  const Case cases[] = {
      {"idle before the handshake", false, "", 0},
      {"a handshake record that never ends", false, std::string("\x16\x03\x01\x40\x00", 5), 'x'},
      {"idle after the handshake", true, "", 0},
      {"a header that never ends", true, "GET /api_v2/auth/login?uid=1 HTTP/1.1\r\nX-Pad: ", 'a'},
      {"a body that never ends", true, "GET /healthz HTTP/1.1\r\nHost: a\r\nContent-Length: 9000\r\n\r\n", 'b'},
  };
  for (const Case& c : cases) {
    auto client = NewClient();
    ASSERT_TRUE(client->Connect(server_->port())) << c.what;
    if (c.handshake) {
      ASSERT_TRUE(client->Handshake()) << c.what;
    }
    ASSERT_TRUE(client->Send(c.opening)) << c.what;
    bool closed = false;
    for (int i = 0; i < 1000 && !closed; ++i) {
      // A send fails only once the server has closed the connection.
      closed = (c.trickle != 0 && !client->Send(std::string(1, c.trickle))) || client->ClosedWithin(20);
    }
    EXPECT_TRUE(closed) << c.what << " was still open after 1,000 bytes";
  }
  // And a kept-alive connection waits one deadline for its next request.
  auto client = Connected();
  ASSERT_TRUE(client->Send(Request("/healthz")));
  ASSERT_TRUE(client->Read().has_value());
  EXPECT_TRUE(client->WaitForClose());
}

class FrontAddressTest : public FrontTest {
 protected:
  std::map<std::string, std::string> Extra() const override { return {{"address", "\"127.0.0.2\""}}; }
};

TEST_P(FrontAddressTest, ListensOnlyOnTheConfiguredAddress) {
  test::TlsClient client("");  // the test certificate names 127.0.0.1 only
  EXPECT_FALSE(client.Connect(server_->port(), "127.0.0.1", "127.0.0.1"));
  ASSERT_TRUE(client.Connect(server_->port(), "127.0.0.1", "127.0.0.2"));
  ASSERT_TRUE(client.Handshake());
  ASSERT_TRUE(client.Send(Request("/healthz")));
  const auto answer = client.Read();
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->status, 200);

  // A text that is no address fails the start and says so.
  for (const char* address : {"localhost-ish", "127.0.0.1.5"}) {
    ServerSettings settings = settings_;
    settings.address = address;
    HttpsServer other(settings, *service_, &clock_);
    std::string error;
    EXPECT_FALSE(other.Start(&error)) << address;
    EXPECT_NE(error.find(std::string("cannot listen on ") + address), std::string::npos) << error;
  }
}

class FrontCapTest : public FrontTest {
 protected:
  std::map<std::string, std::string> Extra() const override { return {{"max_connections_per_address", "3"}}; }
};

TEST_P(FrontCapTest, OneAddressHoldsOnlyItsShareOfConnections) {
  std::vector<std::unique_ptr<test::TlsClient>> held;
  for (int i = 0; i < 3; ++i) {
    held.push_back(NewClient());
    ASSERT_TRUE(held.back()->Connect(server_->port()));
  }
  // The fourth from the same address is closed at once (nothing else would close it
  // before the 60 s deadline).
  auto fourth = NewClient();
  ASSERT_TRUE(fourth->Connect(server_->port()));
  EXPECT_TRUE(fourth->WaitForClose());
  // Another address is served as usual.
  auto other = Connected("127.0.0.2");
  ASSERT_TRUE(other->Send(Request("/healthz")));
  const auto answer = other->Read();
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->status, 200);
  for (auto& client : held) EXPECT_FALSE(client->ClosedWithin(0));
}

// The bytes of each kind of answer, as the game's HTTP client has always been sent them,
// many on one kept-alive connection.
TEST_P(FrontTest, OneConnectionAnswersManyRequestsWithTheHeadersTheGameReads) {
  const std::string uid = Register();
  ASSERT_FALSE(uid.empty());
  struct Case {
    const char* what;
    std::string request;
    std::string head;  // expected exactly; empty: only the status is checked
    int status;
    std::string body;  // expected exactly unless empty
  };
  const std::string notFound = R"({"code":404,"msg":"unknown path"})";
  const std::string healthy = R"({"code":0,"msg":"ok"})";
  std::string oneLogin;  // the service's bytes, before any test of the front
  {
    auto first = Connected();
    ASSERT_TRUE(first->Send(Request(LoginTarget(uid))));
    const auto answer = first->Read();
    ASSERT_TRUE(answer.has_value());
    oneLogin = answer->body;
  }
  std::vector<Case> cases = {
      {"healthz", Request("/healthz"), KeptAliveHead(200, "OK", healthy.size()), 200, healthy},
      {"an unknown path", Request("/nope"), KeptAliveHead(404, "Not Found", notFound.size()), 404, notFound},
      {"a range on an API answer is not applied", Request(LoginTarget(uid), "Range: bytes=0-5\r\n"),
       KeptAliveHead(200, "OK", oneLogin.size()), 200, oneLogin},
      {"HEAD gives the head of GET", "HEAD /healthz HTTP/1.1\r\nHost: a\r\n\r\n",
       KeptAliveHead(200, "OK", healthy.size()), 200, ""},
      {"another method", "POST /api_v2/auth/login HTTP/1.1\r\nHost: a\r\nContent-Length: 3\r\n\r\nabc",
       "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nKeep-Alive: timeout=60\r\n", 404, ""},
      {"a double slash still routes", Request("//api_v2/auth/login?" + Query(Keys(uid))), "", 200, oneLogin},
  };
  // Far more requests than a small cap per connection would allow.
  for (int i = 0; i < 12; ++i) cases.push_back({"a login", Request(LoginTarget(uid)), "", 200, oneLogin});
  cases.push_back({"the client's last request", Request("/healthz", "Connection: close\r\n"),
                   "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 21\r\n"
                   "Content-Type: application/json; charset=utf-8\r\n",
                   200, healthy});

  auto client = Connected();
  for (const Case& c : cases) {
    ASSERT_TRUE(client->Send(c.request)) << c.what;
    const auto answer = client->Read(c.request.rfind("HEAD", 0) == 0);
    ASSERT_TRUE(answer.has_value()) << c.what << ": no answer on the kept-alive connection";
    EXPECT_EQ(answer->status, c.status) << c.what;
    if (!c.head.empty()) {
      EXPECT_EQ(answer->head, c.head) << c.what;
    }
    EXPECT_EQ(answer->head.find("max="), std::string::npos) << c.what;
    EXPECT_EQ(answer->head.find("Range"), std::string::npos) << c.what;
    if (!c.body.empty()) {
      EXPECT_EQ(answer->body, c.body) << c.what;
    }
  }
  EXPECT_TRUE(client->WaitForClose());
  EXPECT_EQ(store_->Find(uid)->logins, 15) << "every login on the connection reached the service";

  // A malformed request is refused and its connection closed: nothing after it could be read
  // the same way by client and server.
  client = Connected();
  ASSERT_TRUE(client->Send("BLAH\r\n\r\n"));
  const auto refused = client->Read();
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(refused->head, "HTTP/1.1 400 Bad Request\r\nConnection: close\r\nContent-Length: 0\r\n");
  EXPECT_TRUE(client->WaitForClose());
}

TEST_P(FrontTest, ReturningClientResumesItsTlsSession) {
  auto client = Connected();
  EXPECT_FALSE(client->Resumed());
  ASSERT_TRUE(client->Send(Request("/healthz")));
  ASSERT_TRUE(client->Read().has_value());  // TLS 1.3 hands its tickets over after the handshake
  SSL_SESSION* session = client->TakeSession();
  ASSERT_NE(session, nullptr);
  client->Close();

  ASSERT_TRUE(client->Connect(server_->port()));
  ASSERT_TRUE(client->Handshake(session));
  SSL_SESSION_free(session);
  EXPECT_TRUE(client->Resumed()) << "the returning client went through a full handshake";
  ASSERT_TRUE(client->Send(Request("/healthz")));
  const auto answer = client->Read();
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->status, 200);
}

class FrontRateTest : public FrontTest {
 protected:
  // Three at once, then one a second.
  std::map<std::string, std::string> Extra() const override {
    return {{"register_burst", "3"}, {"register_per_minute", "60"}};
  }
};

TEST_P(FrontRateTest, RegistrationsOfOneAddressAreRationed) {
  std::vector<std::string> uids;
  for (int i = 0; i < 3; ++i) uids.push_back(Register());
  const Answer refused = Get("/api_v2/auth/register", Query(Keys()));
  EXPECT_EQ(refused.httpStatus, 429);
  EXPECT_EQ(refused.body, Json::parse(R"({"code":1429,"msg":"too many registrations"})"));
  // A login that names its account is not rationed; one without a uid opens an account as
  // a registration does, so it takes from the same allowance.
  EXPECT_EQ(Login(uids[0]).value("uid", ""), uids[0]);
  for (const std::optional<std::string>& uid : {std::optional<std::string>(), std::optional<std::string>("")}) {
    const Answer opening = Get("/api_v2/auth/login", Query(Keys(uid)));
    EXPECT_EQ(opening.httpStatus, 429) << (uid ? "uid=\"\"" : "no uid");
    EXPECT_EQ(opening.body.value("code", -1), 1429);
  }

  // Another address has an allowance of its own.
  auto other = Connected("127.0.0.2");
  ASSERT_TRUE(other->Send(Request("/api_v2/auth/register?" + Query(Keys()))));
  const auto answer = other->Read();
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(Json::parse(answer->body).value("code", -1), 0) << answer->body;

  // The allowance comes back with time, one a second, and no faster, to either call.
  clock_.AdvanceSeconds(1.0);
  EXPECT_FALSE(Login("").value("uid", "").empty());
  EXPECT_EQ(Get("/api_v2/auth/register", Query(Keys())).httpStatus, 429);
  clock_.AdvanceSeconds(1.0);
  EXPECT_FALSE(Register().empty());
  EXPECT_EQ(Get("/api_v2/auth/login", Query(Keys())).httpStatus, 429);
  // A clock set back gives nothing back.
  clock_.AdvanceSeconds(-30.0);
  EXPECT_EQ(Get("/api_v2/auth/register", Query(Keys(), kNow - 29)).httpStatus, 429);
}

// A stop lets every connection on its way to a request get there: the handshake under way
// finishes and its first request is answered, as is the request being read; only a
// kept-alive connection waiting for its next request is closed.
TEST_P(FrontTest, StopAnswersTheRequestUnderWayFinishesHandshakesAndClosesIdleConnections) {
  const std::string uid = Register();
  auto idle = Connected();  // kept alive after one answer, waiting for its next request
  ASSERT_TRUE(idle->Send(Request("/healthz")));
  ASSERT_TRUE(idle->Read().has_value());
  auto unshaken = NewClient();  // no handshake yet
  ASSERT_TRUE(unshaken->Connect(server_->port()));

  auto busy = Connected();
  const std::string request = Request(LoginTarget(uid));
  ASSERT_TRUE(busy->Send(request.substr(0, request.size() - 2)));  // all but the header's end
  for (int i = 0; server_->RequestsInProgress() == 0 && i < 20'000'000; ++i) std::this_thread::yield();
  ASSERT_EQ(server_->RequestsInProgress(), 1u);

  std::thread stopping([&] { server_->Stop(); });
  // Once the server takes no new connections, the busy client finishes its request.
  auto late = NewClient();
  for (int i = 0; late->Connect(server_->port()) && i < 100'000; ++i) late->Close();
  ASSERT_TRUE(busy->Send("\r\n"));
  const auto answer = busy->Read();
  ASSERT_TRUE(answer.has_value()) << "the request under way was cut off";
  EXPECT_EQ(answer->status, 200);
  EXPECT_EQ(Json::parse(answer->body)["data"].value("uid", ""), uid);
  EXPECT_TRUE(busy->WaitForClose());
  EXPECT_TRUE(idle->WaitForClose());
  ASSERT_TRUE(unshaken->Handshake()) << "the handshake under way at the stop was cut off";
  ASSERT_TRUE(unshaken->Send(Request(LoginTarget(uid))));
  const auto first = unshaken->Read();
  ASSERT_TRUE(first.has_value()) << "the first request after that handshake was not answered";
  EXPECT_EQ(first->status, 200);
  EXPECT_NE(first->head.find("Connection: close\r\n"), std::string::npos) << first->head;
  EXPECT_TRUE(unshaken->WaitForClose());
  stopping.join();
  EXPECT_EQ(server_->RequestsInProgress(), 0u);
}

TEST_P(FrontTest, ANewConnectionGetsOneSessionTicketWithItsFirstAnswer) {
  auto client = Connected();
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(client->Send(Request("/healthz")));
    const auto answer = client->Read();
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->status, 200);
  }
  EXPECT_EQ(client->TicketsReceived(), 1) << "one ticket is all a returning client resumes with";
}

// A store whose logins wait at a gate until the test opens it, so a login can be held
// inside the database for as long as a test needs.
class GatedStore : public AccountStore {
 public:
  explicit GatedStore(AccountStore& inner) : inner_(inner) {}
  // Waits until a login is at the gate.
  void WaitForLogin() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return waiting_ > 0; });
  }
  void Open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }

  StoreResult<LoginRecord> RecordLogin(const std::string& uid, int64_t now, const SignClaim* claim) override {
    {
      std::unique_lock lock(mutex_);
      ++waiting_;
      changed_.notify_all();
      changed_.wait(lock, [&] { return open_; });
    }
    return inner_.RecordLogin(uid, now, claim);
  }
  StoreResult<Account> CreateAccount(int64_t now, const SignClaim* claim) override {
    return inner_.CreateAccount(now, claim);
  }
  std::optional<Account> Find(const std::string& uid, bool* failed) override { return inner_.Find(uid, failed); }
  StoreResult<LoginRecord> CreateAccountAndLogIn(int64_t now, const SignClaim* claim) override {
    return inner_.CreateAccountAndLogIn(now, claim);
  }
  StoreResult<Account> RecordUserInfoRequest(const std::string& uid, const SignClaim* claim) override {
    return inner_.RecordUserInfoRequest(uid, claim);
  }
  bool SetBlackListed(const std::string& uid, bool on) override { return inner_.SetBlackListed(uid, on); }
  std::optional<Switches> ReadSwitches() override { return inner_.ReadSwitches(); }
  bool SetCashOut(bool on) override { return inner_.SetCashOut(on); }
  bool SetForceVersion(const ForceVersion& force) override { return inner_.SetForceVersion(force); }
  const std::string& path() const override { return inner_.path(); }
  std::string LastError() const override { return inner_.LastError(); }
  bool Ready() const override { return inner_.Ready(); }
  bool Reachable() override { return inner_.Reachable(); }
  int64_t PruneUsedSigns() override { return inner_.PruneUsedSigns(); }
  PoolCounts Pool() const override { return inner_.Pool(); }

 private:
  AccountStore& inner_;
  std::mutex mutex_;
  std::condition_variable changed_;
  int waiting_ = 0;
  bool open_ = false;
};

class FrontGatedTest : public FrontTest {
 protected:
  std::map<std::string, std::string> Extra() const override { return {{"io_threads", "1"}}; }
  AccountStore& ServiceStore() override {
    gate_ = std::make_unique<GatedStore>(*store_);
    return *gate_;
  }
  void TearDown() override {
    if (gate_) gate_->Open();  // a failed test must not leave the server's stop waiting at the gate
    FrontTest::TearDown();
  }
  std::unique_ptr<GatedStore> gate_;
};

// With one io thread, a login that waits on the database leaves that thread free: other
// clients go on connecting, shaking hands and being answered, and the login is answered
// once the database is done.
TEST_P(FrontGatedTest, ALoginWaitingOnTheDatabaseDoesNotHoldUpOtherConnections) {
  const std::string uid = Register();
  ASSERT_FALSE(uid.empty());
  auto waiting = Connected();
  ASSERT_TRUE(waiting->Send(Request(LoginTarget(uid))));
  gate_->WaitForLogin();

  test::TlsClient other(test::SharedTestPki().caCert, 10);  // a held io thread fails this at its guard
  ASSERT_TRUE(other.Connect(server_->port()));
  ASSERT_TRUE(other.Handshake()) << "the handshake waited for the database";
  ASSERT_TRUE(other.Send(Request("/healthz", "Connection: close\r\n")));
  const auto fixed = other.Read();
  ASSERT_TRUE(fixed.has_value()) << "the request waited for the database";
  EXPECT_EQ(fixed->status, 200);
  EXPECT_TRUE(other.WaitForClose());

  gate_->Open();
  const auto login = waiting->Read();
  ASSERT_TRUE(login.has_value());
  EXPECT_EQ(login->status, 200);
  EXPECT_EQ(Json::parse(login->body)["data"].value("uid", ""), uid);
}

// The text of GET /metrics as `client` (past its handshake) reads it.
std::string ReadMetrics(test::TlsClient& client) {
  EXPECT_TRUE(client.Send("GET /metrics HTTP/1.1\r\nHost: a\r\n\r\n"));
  const auto answer = client.Read();
  if (!answer.has_value()) return "";
  EXPECT_EQ(answer->status, 200) << answer->head;
  EXPECT_NE(answer->head.find("Content-Type: text/plain; version=0.0.4; charset=utf-8\r\n"), std::string::npos)
      << answer->head;
  return answer->body;
}

// The value of one series in a metrics text (`series` as written, labels in name order);
// nullopt when the text has no such line.
std::optional<double> SeriesValue(const std::string& text, const std::string& series) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(series + " ", 0) == 0) return std::stod(line.substr(series.size() + 1));
  }
  return std::nullopt;
}

// What an operator reads at /metrics: every answered request by route and outcome, with its
// latency; the connections; the store and its database.
TEST_P(FrontTest, MetricsCountRequestsByRouteAndOutcome) {
  const std::string uid = Register();
  Login(uid);
  Login(uid);
  SigningKeys wrong = Keys(uid);
  wrong.appSecret = "ZZZZZZZZZZZZ";
  EXPECT_EQ(Get("/api_v2/auth/login", Query(wrong)).body.value("code", -1), 1003);
  auto client = Connected();
  ASSERT_TRUE(client->Send(Request("/healthz")));
  ASSERT_TRUE(client->Read().has_value());
  ASSERT_TRUE(client->Send(Request("/readyz")));
  ASSERT_TRUE(client->Read().has_value());
  ASSERT_TRUE(client->Send(Request("/nope")));
  ASSERT_TRUE(client->Read().has_value());
  // One run of the pruning a serving store does on its own thread (this store has none).
  ASSERT_GE(store_->PruneUsedSigns(), 0);

  const std::string text = ReadMetrics(*client);
  const std::pair<std::string, double> expected[] = {
      {"accountd_requests_total{code=\"0\",route=\"register\"}", 1},
      {"accountd_requests_total{code=\"0\",route=\"login\"}", 2},
      {"accountd_requests_total{code=\"1003\",route=\"login\"}", 1},
      {"accountd_requests_total{code=\"200\",route=\"healthz\"}", 1},
      {"accountd_requests_total{code=\"200\",route=\"readyz\"}", 1},
      {"accountd_requests_total{code=\"404\",route=\"other\"}", 1},
      {"accountd_request_duration_seconds_count{route=\"login\"}", 3},
      {"accountd_request_duration_seconds_bucket{route=\"login\",le=\"+Inf\"}", 3},
      {"accountd_connections_refused_total{cause=\"per_address_limit\"}", 0},
      {"accountd_store_threads_busy", 0},
      {"accountd_database_round_trip_seconds_count", 1},
      {"accountd_sign_prune_runs_total", 1},
      {"accountd_database_pool_connections{state=\"in_use\"}", 0},
  };
  for (const auto& [series, value] : expected) {
    const auto found = SeriesValue(text, series);
    ASSERT_TRUE(found.has_value()) << series << " missing from\n" << text;
    EXPECT_EQ(*found, value) << series;
  }
  // This client's connection, at least (the game's client may still hold its own).
  EXPECT_GE(SeriesValue(text, "accountd_connections_open").value_or(0), 1);
  EXPECT_GE(SeriesValue(text, "accountd_database_pool_connections{state=\"idle\"}").value_or(0), 1);
  EXPECT_NE(text.find("# TYPE accountd_request_duration_seconds histogram"), std::string::npos) << text;
}

// A store whose round trip for the readiness check (its switches) answers, fails or hangs
// as the test says, and counts how often it was made.
class ReadinessStore : public GatedStore {
 public:
  enum class Mode { Answers, Fails, Hangs };
  using GatedStore::GatedStore;

  std::optional<Switches> ReadSwitches() override {
    std::unique_lock lock(mutex_);
    ++roundTrips_;
    ++hanging_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return mode_ != Mode::Hangs; });
    --hanging_;
    if (mode_ == Mode::Fails) return std::nullopt;
    lock.unlock();
    return GatedStore::ReadSwitches();
  }
  void Set(Mode mode) {
    std::lock_guard lock(mutex_);
    mode_ = mode;
    changed_.notify_all();
  }
  int RoundTrips() {
    std::lock_guard lock(mutex_);
    return roundTrips_;
  }
  void WaitUntilHanging() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return hanging_ > 0; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  Mode mode_ = Mode::Answers;
  int roundTrips_ = 0;
  int hanging_ = 0;
};

class FrontReadinessTest : public FrontTest {
 protected:
  AccountStore& ServiceStore() override {
    readiness_ = std::make_unique<ReadinessStore>(*store_);
    readiness_->Open();  // logins pass straight through
    return *readiness_;
  }
  void TearDown() override {
    if (readiness_) readiness_->Set(ReadinessStore::Mode::Answers);  // a failed test must not leave a check hanging
    FrontTest::TearDown();
  }
  // The status and body of GET /readyz on `client`.
  static std::pair<int, std::string> Ready(test::TlsClient& client) {
    EXPECT_TRUE(client.Send(Request("/readyz")));
    const auto answer = client.Read();
    if (!answer.has_value()) return {0, "no answer"};
    return {answer->status, answer->body};
  }
  std::unique_ptr<ReadinessStore> readiness_;
};

TEST_P(FrontReadinessTest, ReadyFollowsTheDatabaseWithinASecondAndFailsWhileDraining) {
  using Mode = ReadinessStore::Mode;
  const std::pair<int, std::string> ready{200, R"({"code":0,"msg":"ready"})"};
  const std::pair<int, std::string> noDatabase{503, R"({"code":1500,"msg":"database unavailable"})"};
  auto client = Connected();
  EXPECT_EQ(Ready(*client), ready);
  EXPECT_EQ(Ready(*client), ready);
  clock_.AdvanceSeconds(0.499);
  EXPECT_EQ(Ready(*client), ready);
  EXPECT_EQ(readiness_->RoundTrips(), 1) << "a round trip is trusted for half a second";

  // The database goes away: seen once the last answer is half a second old (so within a
  // second of its going, however the balancer's checks fall), and back the same way.
  readiness_->Set(Mode::Fails);
  EXPECT_EQ(Ready(*client), ready);
  clock_.AdvanceSeconds(0.001);
  EXPECT_EQ(Ready(*client), noDatabase);
  readiness_->Set(Mode::Answers);
  EXPECT_EQ(Ready(*client), noDatabase);
  clock_.AdvanceSeconds(0.5);
  EXPECT_EQ(Ready(*client), ready);

  // A database that hangs: the checks that come wait for the round trip under way, and once
  // it has taken a second, the next check is answered at once.
  readiness_->Set(Mode::Hangs);
  clock_.AdvanceSeconds(1);
  auto waiting = Connected();
  ASSERT_TRUE(waiting->Send(Request("/readyz")));
  readiness_->WaitUntilHanging();
  clock_.AdvanceSeconds(1);
  EXPECT_EQ(Ready(*client), noDatabase);
  EXPECT_EQ(readiness_->RoundTrips(), 4) << "one round trip at a time";
  readiness_->Set(Mode::Answers);
  const auto late = waiting->Read();
  ASSERT_TRUE(late.has_value());
  EXPECT_EQ(late->status, 200);

  // Draining: not ready whatever the database says, while the game's calls are still served,
  // each answer closing its connection so the client comes back through the balancer.
  const std::string uid = Register();
  server_->BeginDrain();
  EXPECT_EQ(Ready(*client), (std::pair<int, std::string>{503, R"({"code":1500,"msg":"draining"})"}));
  EXPECT_TRUE(client->WaitForClose());
  auto player = Connected();
  ASSERT_TRUE(player->Send(Request(LoginTarget(uid))));
  const auto login = player->Read();
  ASSERT_TRUE(login.has_value());
  EXPECT_EQ(Json::parse(login->body)["data"].value("uid", ""), uid);
  EXPECT_NE(login->head.find("Connection: close\r\n"), std::string::npos) << login->head;
}

// Behind a balancer on 127.0.0.1: each connection from it begins with a PROXY header.
class FrontProxyTest : public FrontTest {
 protected:
  std::map<std::string, std::string> Extra() const override {
    return {{"trusted_proxies", "[\"127.0.0.1\"]"},
            {"metrics_from", "[\"127.0.0.99\"]"},
            {"max_connections_per_address", "2"},
            {"register_burst", "2"},
            {"register_per_minute", "1"}};
  }
  // A client past its handshake, carried by the balancer, which names it `client` in a
  // header of `version` (1 or 2).
  std::unique_ptr<test::TlsClient> Carried(const std::string& client, int version = 2) const {
    auto connection = NewClient();
    EXPECT_TRUE(connection->Connect(server_->port()));
    EXPECT_TRUE(connection->Send(Header(client, version)));
    EXPECT_TRUE(connection->Handshake()) << client;
    return connection;
  }
  // The header naming `client` (an IPv4 address; empty: a version 2 health check, LOCAL).
  static std::string Header(const std::string& client, int version) {
    if (version == 1) return "PROXY TCP4 " + client + " 127.0.0.1 40000 443\r\n";
    std::string header("\r\n\r\n\0\r\nQUIT\n", 12);
    unsigned char address[4] = {};
    inet_pton(AF_INET, client.c_str(), address);
    header += client.empty() ? std::string("\x20\x00\x00\x00", 4) : std::string("\x21\x11\x00\x0c", 4);
    if (!client.empty()) {
      header.append(reinterpret_cast<const char*>(address), 4);
      header += std::string("\x7f\x00\x00\x01\x9c\x40\x01\xbb", 8);
    }
    return header;
  }
  std::string RegisterTarget() { return "/api_v2/auth/register?" + Query(Keys()); }
  // The envelope's code of the answer to `target` on `client`.
  static int CodeOf(test::TlsClient& client, const std::string& target) {
    EXPECT_TRUE(client.Send(Request(target)));
    const auto answer = client.Read();
    if (!answer.has_value()) return -1;
    return Json::parse(answer->body, nullptr, false).value("code", -1);
  }
};

// The balancer's clients are told apart by the address in its header: each its own
// registration allowance (a login without a uid takes from it too) and its own share of
// connections, however many the balancer itself holds; the log names the client.
TEST_P(FrontProxyTest, EachClientTheBalancerNamesHasItsOwnAllowanceAndShareOfConnections) {
  LogCapture log;
  auto first = Carried("127.0.0.11", 2);
  EXPECT_EQ(CodeOf(*first, RegisterTarget()), 0);
  EXPECT_EQ(CodeOf(*first, RegisterTarget()), 0);
  EXPECT_EQ(CodeOf(*first, RegisterTarget()), 1429);
  EXPECT_TRUE(log.Contains("refused 1429 (too many registrations) from 127.0.0.11"));

  auto second = Carried("127.0.0.12", 1);
  EXPECT_EQ(CodeOf(*second, "/api_v2/auth/login?" + Query(Keys())), 0);
  EXPECT_EQ(CodeOf(*second, RegisterTarget()), 0);
  EXPECT_EQ(CodeOf(*second, "/api_v2/auth/login?" + Query(Keys())), 1429);

  // A client of its own, not behind the balancer, is counted by its own address as ever.
  test::TlsClient direct(test::SharedTestPki().caCert);
  ASSERT_TRUE(direct.Connect(server_->port(), "127.0.0.2"));
  ASSERT_TRUE(direct.Handshake());
  EXPECT_EQ(CodeOf(direct, RegisterTarget()), 0);

  // Two connections for one client, then the third of it is closed; another client's is
  // served, though the balancer now holds five.
  auto held = Carried("127.0.0.13");
  auto alsoHeld = Carried("127.0.0.13");
  auto third = NewClient();
  ASSERT_TRUE(third->Connect(server_->port()));
  ASSERT_TRUE(third->Send(Header("127.0.0.13", 2)));
  EXPECT_FALSE(third->Handshake()) << "a client past its share of connections was served";
  auto fourth = Carried("127.0.0.14");
  EXPECT_EQ(CodeOf(*fourth, "/healthz"), 0);
  EXPECT_EQ(CodeOf(*held, "/healthz"), 0);
  EXPECT_TRUE(log.Contains("from 127.0.0.13 (through 127.0.0.1), which holds max_connections_per_address already"));
}

// From the balancer, a connection without a header it can read is refused; from anyone
// else, a header is never believed. The balancer's own health check (LOCAL) is served.
TEST_P(FrontProxyTest, OnlyTheBalancerMayNameAClientAndItMustDoSo) {
  LogCapture log;
  struct Case {
    const char* what;
    std::string opening;  // sent before the handshake
  };
  const Case refused[] = {
      {"a handshake straight away", ""},
      {"an HTTP request", "GET /healthz HTTP/1.1\r\nHost: a\r\n\r\n"},
      {"a header naming no address", "PROXY TCP4 somewhere 127.0.0.1 1 2\r\n"},
  };
  for (const Case& c : refused) {
    auto connection = NewClient();
    ASSERT_TRUE(connection->Connect(server_->port())) << c.what;
    ASSERT_TRUE(connection->Send(c.opening)) << c.what;
    EXPECT_FALSE(connection->Handshake()) << c.what;
    EXPECT_TRUE(connection->WaitForClose()) << c.what;
  }
  EXPECT_TRUE(log.Contains("from the balancer 127.0.0.1: no PROXY protocol header"));

  auto notTheBalancer = NewClient();
  ASSERT_TRUE(notTheBalancer->Connect(server_->port(), "127.0.0.2"));
  ASSERT_TRUE(notTheBalancer->Send(Header("127.0.0.15", 1)));
  EXPECT_FALSE(notTheBalancer->Handshake()) << "a header from a client was believed";

  auto check = Carried("");
  EXPECT_EQ(CodeOf(*check, "/healthz"), 0);

  // The metrics are the balancer's operator's: for the listed address, not for a player.
  auto player = Carried("127.0.0.17");
  ASSERT_TRUE(player->Send(Request("/metrics")));
  const auto forbidden = player->Read();
  ASSERT_TRUE(forbidden.has_value());
  EXPECT_EQ(forbidden->status, 403);
  auto monitor = Carried("127.0.0.99");
  const std::string text = ReadMetrics(*monitor);
  EXPECT_EQ(SeriesValue(text, "accountd_connections_refused_total{cause=\"proxy_header\"}"), 3.0) << text;
}

INSTANTIATE_TEST_SUITE_P(Sqlite, FrontReadinessTest, ::testing::Values(Engine::Sqlite), EngineName);
INSTANTIATE_TEST_SUITE_P(Sqlite, FrontProxyTest, ::testing::Values(Engine::Sqlite), EngineName);

// The front does not depend on the storage engine: SQLite is enough.
// However a client mangles its request (a '?' sent escaped, a broken escape, a piece with
// no '=', the key in the path), the log line about it holds neither the app key nor the sign.
TEST_P(FrontTest, NoAppKeyOrSignReachesTheLogFromAMalformedRequest) {
  const std::string uid = Register();
  const std::string query = Query(Keys(uid));
  const std::string sign = query.substr(query.size() - 40);
  std::string escapedKey;
  for (const char digit : std::string(kAppKey)) escapedKey += "%3" + std::string(1, digit);
  std::string keyWithoutEquals = query;
  keyWithoutEquals.replace(keyWithoutEquals.find("app_key="), 8, "app_key");
  const std::string cases[] = {
      "/api_v2/auth/login%3F" + query,
      "/api_v2/auth/login?" + query + "%zz",
      "/api_v2/auth/login?" + keyWithoutEquals,
      "/api_v2/auth/login?sign" + sign + "&" + query,
      "/api_v2/auth/login?app_key%3D" + std::string(kAppKey) + "&" + query,
      "/api_v2/auth/login?" + query + "&app_key=" + kAppKey,
      "/" + std::string(kAppKey) + "/" + sign,
      "/api_v2%2F" + escapedKey + "?" + query,
  };
  LogCapture log;
  for (const std::string& target : cases) {
    auto client = Connected();
    ASSERT_TRUE(client->Send(Request(target))) << target;
    const auto answer = client->Read();
    ASSERT_TRUE(answer.has_value()) << target;
    EXPECT_NE(answer->body.find("\"code\":"), std::string::npos) << target;
  }
  const auto lines = log.Lines();
  EXPECT_GE(lines.size(), std::size(cases));
  for (const std::string& line : lines) {
    for (const std::string& secret : {std::string(kAppKey), sign, escapedKey, std::string(kSecret)}) {
      EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }
  }
  EXPECT_TRUE(log.Contains("refused 1001 (malformed query: broken escape in 'sign=***"));
  EXPECT_TRUE(log.Contains("refused 404 (unknown path)"));
}

class FrontKeepAliveTest : public FrontTest {
 protected:
  std::map<std::string, std::string> Extra() const override {
    return {{"keep_alive_requests", "3"}, {"keep_alive_seconds", "60"}};
  }
};

// A kept-alive connection ends after its third request, or its first request a minute after
// it opened, so a balancer's clients spread again over instances (a restarted one among them).
TEST_P(FrontKeepAliveTest, AKeptAliveConnectionIsClosedAfterItsRequestsOrItsAge) {
  const std::string healthy = R"({"code":0,"msg":"ok"})";
  auto many = Connected();
  for (int i = 1; i <= 3; ++i) {
    ASSERT_TRUE(many->Send(Request("/healthz"))) << i;
    const auto answer = many->Read();
    ASSERT_TRUE(answer.has_value()) << i;
    EXPECT_EQ(answer->head.find("Connection: close") != std::string::npos, i == 3) << i << ": " << answer->head;
    EXPECT_EQ(answer->body, healthy);
  }
  EXPECT_TRUE(many->WaitForClose());

  auto old = Connected();
  ASSERT_TRUE(old->Send(Request("/healthz")));
  const auto young = old->Read();
  ASSERT_TRUE(young.has_value());
  EXPECT_EQ(young->head.find("Connection: close"), std::string::npos) << young->head;
  clock_.AdvanceSeconds(60);
  ASSERT_TRUE(old->Send(Request("/healthz")));
  const auto aged = old->Read();
  ASSERT_TRUE(aged.has_value());
  EXPECT_NE(aged->head.find("Connection: close"), std::string::npos) << aged->head;
  EXPECT_TRUE(old->WaitForClose());
}

// Instances that read one ticket key file resume each other's sessions; one with a key of
// its own does not.
TEST_P(FrontTest, InstancesSharingATicketKeyFileResumeEachOthersSessions) {
  const std::string keyPath = folder_ + "/ticket.key";
  {
    std::ofstream key(keyPath, std::ios::binary);
    for (int i = 0; i < 80; ++i) key.put(static_cast<char>((i * 37 + 11) & 0xff));
  }
  ServerSettings shared = settings_;
  shared.ticketKeyPath = keyPath;
  HttpsServer first(shared, *service_, &clock_);
  HttpsServer second(shared, *service_, &clock_);
  HttpsServer ownKey(settings_, *service_, &clock_);
  std::string error;
  ASSERT_TRUE(first.Start(&error)) << error;
  ASSERT_TRUE(second.Start(&error)) << error;
  ASSERT_TRUE(ownKey.Start(&error)) << error;

  auto client = NewClient();
  ASSERT_TRUE(client->Connect(first.port()));
  ASSERT_TRUE(client->Handshake());
  ASSERT_TRUE(client->Send(Request("/healthz")));
  ASSERT_TRUE(client->Read().has_value());  // the ticket comes with the first answer
  SSL_SESSION* session = client->TakeSession();
  ASSERT_NE(session, nullptr);
  client->Close();
  struct Case {
    const char* name;
    int port;
    bool resumes;
  };
  for (const Case& c : {Case{"the same key", second.port(), true}, Case{"a key of its own", ownKey.port(), false}}) {
    ASSERT_TRUE(client->Connect(c.port)) << c.name;
    ASSERT_TRUE(client->Handshake(session)) << c.name;
    EXPECT_EQ(client->Resumed(), c.resumes) << c.name;
    client->Close();
  }
  SSL_SESSION_free(session);

  shared.ticketKeyPath = folder_ + "/missing.key";
  HttpsServer missing(shared, *service_, &clock_);
  EXPECT_FALSE(missing.Start(&error));
  EXPECT_NE(error.find("missing.key"), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(Sqlite, FrontTest, ::testing::Values(Engine::Sqlite), EngineName);
INSTANTIATE_TEST_SUITE_P(Sqlite, FrontKeepAliveTest, ::testing::Values(Engine::Sqlite), EngineName);
INSTANTIATE_TEST_SUITE_P(Sqlite, FrontDeadlineTest, ::testing::Values(Engine::Sqlite), EngineName);
INSTANTIATE_TEST_SUITE_P(Sqlite, FrontCapTest, ::testing::Values(Engine::Sqlite), EngineName);
INSTANTIATE_TEST_SUITE_P(Sqlite, FrontAddressTest, ::testing::Values(Engine::Sqlite), EngineName);
INSTANTIATE_TEST_SUITE_P(Sqlite, FrontRateTest, ::testing::Values(Engine::Sqlite), EngineName);
INSTANTIATE_TEST_SUITE_P(Sqlite, FrontGatedTest, ::testing::Values(Engine::Sqlite), EngineName);

TEST(AccountdSettings, TheLogFileIsBesideTheSettingsAndTheTerminalShowsWarningsUnlessToldOtherwise) {
  const std::string folder = test::MakeTempFolder("dg-accountd-log-settings");
  std::string error;
  const std::pair<std::string, std::pair<std::string, std::string>> cases[] = {
      {"", {folder + "/accountd.log", "warning"}},
      {"log_file = \"\"\n", {folder + "/accountd.log", "warning"}},
      {"log_file = \"/var/log/a.log\"\nlog_level = \"debug\"\n", {"/var/log/a.log", "debug"}},
  };
  // The rotation: the log's defaults, or what the settings say.
  const auto defaults = LoadServerSettings(WriteSettings(folder, 8443), &error);
  ASSERT_TRUE(defaults.has_value()) << error;
  EXPECT_EQ(defaults->logRotation.maxBytes, log::FileRotation{}.maxBytes);
  EXPECT_EQ(defaults->logRotation.keptFiles, log::FileRotation{}.keptFiles);
  const auto rotated =
      LoadServerSettings(WriteSettings(folder, 8443, "log_max_bytes = 65536\nlog_kept_files = 0\n"), &error);
  ASSERT_TRUE(rotated.has_value()) << error;
  EXPECT_EQ(rotated->logRotation.maxBytes, 65536u);
  EXPECT_EQ(rotated->logRotation.keptFiles, 0u);
  for (const auto& [extra, want] : cases) {
    const auto settings = LoadServerSettings(WriteSettings(folder, 8443, extra), &error);
    ASSERT_TRUE(settings.has_value()) << error;
    EXPECT_EQ(settings->logFile, want.first) << extra;
    EXPECT_EQ(settings->logLevel, want.second) << extra;
  }
}

TEST(AccountdCommandLine, HelpAndVersionAnswerAndAWrongCommandLineGetsTheUsage) {
  std::ostringstream out, err;
  EXPECT_EQ(RunAccountd({"--help"}, out, err), 0);
  EXPECT_NE(out.str().find("usage: diamondgrove-accountd --settings FILE [--log-level LEVEL | --verbose]"),
            std::string::npos)
      << out.str();
  EXPECT_NE(out.str().find("--version"), std::string::npos) << out.str();
  EXPECT_EQ(err.str(), "");
  out.str("");
  EXPECT_EQ(RunAccountd({"--version"}, out, err), 0);
  EXPECT_EQ(out.str(), std::string("diamondgrove-accountd ") + DG_VERSION + "\n");

  // A wrong command line says what was wrong, then shows the usage.
  const std::pair<std::vector<std::string>, std::string> wrong[] = {
      {{}, "--settings FILE is missing"},
      {{"--frobnicate"}, "unknown option \"--frobnicate\""},
      {{"--settings", "s.toml", "--bogus"}, "unknown option \"--bogus\""},
      {{"--settings", "s.toml", "stray"}, "unexpected argument \"stray\""},
      {{"--settings"}, "--settings needs a file"},
      {{"--settings", "s.toml", "--log-level"}, "--log-level needs a level"},
      {{"--settings", "s.toml", "--log-level", "loud"},
       "--log-level needs debug, info, warning or error, not \"loud\""},
      {{"--settings", "s.toml", "--verbose", "--log-level", "info"}, "--verbose and --log-level"},
      {{"--help", "--settings", "s.toml"}, "--help is given alone"},
      {{"admin", "show", "1"}, "admin: --settings FILE is missing"},
      {{"admin", "--settings", "s.toml"}, "admin needs a command"},
      {{"admin", "--settings", "s.toml", "promote", "1"}, "admin: unknown command \"promote\""},
      {{"admin", "--settings", "s.toml", "switch", "cash-out", "maybe"},
       "admin switch: give cash-out on or cash-out off"},
      {{"admin", "--settings", "s.toml", "show"}, "admin show: give one UID"},
  };
  for (const auto& [args, why] : wrong) {
    std::ostringstream o, e;
    EXPECT_EQ(RunAccountd(args, o, e), 2) << ::testing::PrintToString(args);
    EXPECT_EQ(e.str().rfind("diamondgrove-accountd: " + why, 0), 0u) << e.str();
    EXPECT_NE(e.str().find("\nusage: diamondgrove-accountd"), std::string::npos) << e.str();
    EXPECT_EQ(o.str(), "");
  }
}

// The game's page reads the server's answers only when they name its origin.
TEST(AccountdCors, NamesOnlyListedOriginsAndAlwaysVariesByOrigin) {
  struct Case {
    std::vector<std::string> allowed;
    std::string origin;
    bool consent;
  };
  const Case cases[] = {
      {{"https://play.example.org"}, "https://play.example.org", true},
      {{"https://play.example.org"}, "https://play.example.org:8443", false},  // another port is another origin
      {{"https://play.example.org"}, "http://play.example.org", false},
      {{"https://a", "http://127.0.0.1:8080"}, "http://127.0.0.1:8080", true},
      {{"*"}, "https://anywhere.example", true},
      {{}, "https://play.example.org", false},
      {{"*"}, "", false},  // not a page's cross-origin request
  };
  for (const auto& c : cases) {
    for (const bool preflight : {false, true}) {
      const CorsHeaderList headers =
          preflight ? CorsPreflightHeaders(c.allowed, c.origin) : CorsHeaders(c.allowed, c.origin);
      auto value = [&](const std::string& name) {
        for (const auto& [n, v] : headers)
          if (n == name) return v;
        return std::string("(none)");
      };
      EXPECT_EQ(value("Vary"), "Origin");
      EXPECT_EQ(value("Access-Control-Allow-Origin"), c.consent ? c.origin : "(none)") << c.origin;
      EXPECT_EQ(value("Access-Control-Allow-Methods"), preflight && c.consent ? "GET, OPTIONS" : "(none)") << c.origin;
    }
  }
}

TEST(AccountdSettings, ResolvesRelativePathsAndNamesBadKeys) {
  const std::string folder = test::MakeTempFolder("dg-accountd-settings");
  std::string error;
  const auto settings = LoadServerSettings(WriteSettings(folder, 8443, "log_file = \"logs/a.log\"\n"), &error);
  ASSERT_TRUE(settings.has_value()) << error;
  EXPECT_EQ(settings->port, 8443);
  EXPECT_EQ(settings->databasePath, folder + "/accounts.sqlite");
  EXPECT_EQ(settings->logFile, folder + "/logs/a.log");
  EXPECT_EQ(settings->timestampWindowSeconds, 300);
  EXPECT_TRUE(settings->corsOrigins.empty());
  const auto withPages = LoadServerSettings(
      WriteSettings(folder, 8443, "cors_origins = [\"https://play.example.org\", \"http://127.0.0.1:8080\"]\n"),
      &error);
  ASSERT_TRUE(withPages.has_value()) << error;
  EXPECT_EQ(withPages->corsOrigins, (std::vector<std::string>{"https://play.example.org", "http://127.0.0.1:8080"}));
  EXPECT_EQ(settings->address, "127.0.0.1");
  EXPECT_EQ(settings->requestDeadlineMs, 5000);
  EXPECT_TRUE(settings->trustedProxies.empty());
  EXPECT_EQ(settings->drainGraceMs, 0);
  // Addresses are kept as a peer's address is spelled, so the two compare.
  const auto behind = LoadServerSettings(
      WriteSettings(folder, 8443,
                    "trusted_proxies = [\"::ffff:127.0.0.11\", \"0:0:0:0:0:0:0:1\"]\nmetrics_from = [\"127.0.0.19\"]\n"
                    "drain_grace_ms = 3000\n"),
      &error);
  ASSERT_TRUE(behind.has_value()) << error;
  EXPECT_EQ(behind->trustedProxies, (std::vector<std::string>{"127.0.0.11", "::1"}));
  EXPECT_EQ(behind->metricsFrom, (std::vector<std::string>{"127.0.0.19"}));
  EXPECT_EQ(behind->drainGraceMs, 3000);

  // Thread counts absent or 0 are the defaults, counted out when the file is read: io
  // threads one per core, store threads kStoreThreadsPerCore per core, on either engine.
  struct Threads {
    std::string database;
    std::string lines;
    int io;
    int store;
  };
  const int cores = CoresAvailableToProcess();
  const Threads threads[] = {
      {"accounts.sqlite", "", cores, kStoreThreadsPerCore * cores},
      {"accounts.sqlite", "io_threads = 3\nstore_threads = 0\n", 3, kStoreThreadsPerCore * cores},
      {"accounts.sqlite", "store_threads = 5\n", cores, 5},
      {"postgresql://dg@127.0.0.1:5432/accounts", "", cores, kStoreThreadsPerCore * cores},
      {"postgresql://dg@127.0.0.1:5432/accounts", "io_threads = 0\n", cores, kStoreThreadsPerCore * cores},
      {"postgres://dg@127.0.0.1:5432/accounts", "io_threads = 3\nstore_threads = 2\n", 3, 2},
  };
  for (const auto& t : threads) {
    const auto loaded = LoadServerSettings(WriteSettings(folder, 8443, t.lines, t.database), &error);
    ASSERT_TRUE(loaded.has_value()) << error;
    EXPECT_EQ(loaded->ioThreads, t.io) << t.database << " " << t.lines;
    EXPECT_EQ(loaded->storeThreads, t.store) << t.database << " " << t.lines;
  }

  struct Case {
    std::string text;
    std::string named;
  };
  const Case cases[] = {
      {"port = 1\ncert = \"c\"\nkey = \"k\"\ndatabase = \"d\"\napp_key = \"a\"\n", "secret is missing"},
      {"cert = \"c\"\nkey = \"k\"\ndatabase = \"d\"\napp_key = \"a\"\nsecret = \"s\"\n", "port is missing"},
      {"port = \"x\"\ncert = \"c\"\nkey = \"k\"\ndatabase = \"d\"\napp_key = \"a\"\nsecret = \"s\"\n", "port must"},
      {"port = 70000\ncert = \"c\"\nkey = \"k\"\ndatabase = \"d\"\napp_key = \"a\"\nsecret = \"s\"\n", "port must"},
      {"port = 1\ncert = \"\"\nkey = \"k\"\ndatabase = \"d\"\napp_key = \"a\"\nsecret = \"s\"\n",
       "cert must not be empty"},
      {"port = = 1\n", "line 1, column 8 (key port)"},
      {"[[\nb\xb4", "line 2"},
      {"[\nb\xb4\n", "line 2"},
      // Beyond the 64-bit range: refused, not converted.
      {"port = 8e72\ncert = \"c\"\nkey = \"k\"\ndatabase = \"d\"\napp_key = \"a\"\nsecret = \"s\"\n", "port must"},
      {"port = 1\ncert = \"c\"\nkey = \"k\"\ndatabase = \"d\"\napp_key = \"a\"\nsecret = \"s\"\n"
       "timestamp_window_seconds = -1e300\n",
       "timestamp_window_seconds must"},
      {"port = 1\ncert = \"c\"\nkey = \"k\"\ndatabase = \"d\"\napp_key = \"a\"\nsecret = \"s\"\nlog_level = \"loud\"\n",
       "log_level must be one of"},
      {"port = 1\ncert = \"c\"\nkey = \"k\"\ndatabase = \"d\"\napp_key = \"a\"\nsecret = \"s\"\n"
       "cors_origins = \"https://a\"\n",
       "cors_origins must"},
      {"port = 1\ncert = \"c\"\nkey = \"k\"\ndatabase = \"d\"\napp_key = \"a\"\nsecret = \"s\"\n"
       "cors_origins = [\"https://a\", 3]\n",
       "cors_origins must"},
  };
  std::vector<Case> all(std::begin(cases), std::end(cases));
  // The front's settings: each out of its range, on an otherwise good file.
  const std::string good = "port = 1\ncert = \"c\"\nkey = \"k\"\ndatabase = \"d\"\napp_key = \"a\"\nsecret = \"s\"\n";
  for (const char* line :
       {"address = \"\"", "io_threads = -1", "io_threads = 1e9", "store_threads = 2000", "request_deadline_ms = 0",
        "max_connections_per_address = 0", "register_burst = \"many\"", "register_per_minute = 0",
        "register_per_minute = nan", "trusted_proxies = \"127.0.0.1\"", "trusted_proxies = [\"balancer.example\"]",
        "trusted_proxies = [\"127.0.0.10/8\"]", "metrics_from = [1]", "drain_grace_ms = -1", "drain_grace_ms = 1e12",
        "log_max_bytes = 10", "log_kept_files = 101"}) {
    const std::string text = line;
    all.push_back({good + text + "\n", "line 7: " + text.substr(0, text.find(' ')) + " must"});
  }
  for (const auto& c : all) {
    const std::string path = folder + "/bad.toml";
    std::ofstream(path) << c.text;
    EXPECT_FALSE(LoadServerSettings(path, &error).has_value()) << c.text;
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_NE(error.find(c.named), std::string::npos) << error;
  }
  // A path that is no readable file says so, not which key it lacks.
  EXPECT_FALSE(LoadServerSettings(folder + "/absent.toml", &error).has_value());
  EXPECT_EQ(error, "cannot read settings file " + folder + "/absent.toml: No such file or directory");
  EXPECT_FALSE(LoadServerSettings(folder, &error).has_value());
  EXPECT_EQ(error, "cannot read settings file " + folder + ": Is a directory");
}

// The server reads its settings as the game does: a misspelt key is named with its file
// and line, and the rest of the file still serves.
TEST(AccountdSettings, AnUnknownKeyIsReportedWithItsLineAndTheRestIsRead) {
  const std::string folder = test::MakeTempFolder("dg-accountd-unknown-key");
  LogCapture log;
  std::string error;
  const std::string path =
      WriteSettings(folder, 8443, "adress = \"0.0.0.0\"\n[limits]\nburst = 3\nlog_kept_files = 7\n");
  const auto settings = LoadServerSettings(path, &error);
  ASSERT_TRUE(settings.has_value()) << error;
  EXPECT_EQ(settings->address, "127.0.0.1");
  EXPECT_TRUE(log.Contains("settings file " + path + " line 7: unknown key adress (ignored)"))
      << ::testing::PrintToString(log.Lines());
  EXPECT_TRUE(log.Contains("settings file " + path + " line 8: unknown table limits (ignored)"));
  EXPECT_EQ(log.Count("unknown"), 2);
  EXPECT_EQ(settings->logRotation.keptFiles, log::FileRotation{}.keptFiles);  // inside [limits]: not the server's

  // The shipped example names only keys the server knows, and waits for the operator's
  // app key and secret.
  LogCapture exampleLog;
  EXPECT_FALSE(LoadServerSettings(std::string(DG_SOURCE_DIR) + "/packaging/accountd.example.toml", &error));
  EXPECT_NE(error.find("app_key must not be empty"), std::string::npos) << error;
  EXPECT_EQ(exampleLog.Count("unknown"), 0) << ::testing::PrintToString(exampleLog.Lines());
}

TEST(AccountStore, RefusesADamagedOrNewerDatabaseInsteadOfReplacingIt) {
  const std::string folder = test::MakeTempFolder("dg-accountd-store");
  const std::string damaged = folder + "/damaged.sqlite";
  std::ofstream(damaged) << "this is not a database, and it must not be overwritten";
  std::string error;
  EXPECT_EQ(AccountStore::Open(damaged, &error), nullptr);
  EXPECT_NE(error.find(damaged), std::string::npos) << error;
  std::ifstream kept(damaged);
  std::string text((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "this is not a database, and it must not be overwritten");

  const std::string newer = folder + "/newer.sqlite";
  ASSERT_NE(AccountStore::Open(newer, &error), nullptr) << error;
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(newer.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "PRAGMA user_version = 99", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
  EXPECT_EQ(AccountStore::Open(newer, &error), nullptr);
  EXPECT_NE(error.find("newer"), std::string::npos) << error;

  // Reopening a current file keeps its accounts.
  const std::string current = folder + "/current.sqlite";
  std::string uid;
  {
    auto store = AccountStore::Open(current, &error);
    ASSERT_NE(store, nullptr) << error;
    uid = store->CreateAccount(kNow).value.uid;
  }
  auto store = AccountStore::Open(current, &error);
  ASSERT_NE(store, nullptr) << error;
  EXPECT_TRUE(store->Find(uid).has_value());
}

// The real executable: an operator's command against the database of a server that is
// serving, and the server itself started and stopped as a child process.
int StartProgram(const std::string& settingsPath, const std::string& logPath, pid_t* child,
                 const std::string& terminalPath = "") {
  return test::StartServerProgram(settingsPath, logPath, child, terminalPath);
}

// The real executable on a fresh database of each engine.
class AccountdProgram : public ::testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test::SharedTestPki().ok);
    if (GetParam() == Engine::Postgres && !test::PostgresAvailable()) GTEST_SKIP() << test::PostgresSkipReason();
    folder_ = test::MakeTempFolder("dg-accountd-program");
    std::string why;
    const auto database = FreshDatabase(GetParam(), folder_, &why);
    ASSERT_TRUE(database.has_value()) << why;
    database_ = *database;
  }

  std::string folder_;
  std::string database_;
};

TEST_P(AccountdProgram, ServesAndTakesAdminCommandsFromTheCommandLine) {
  const std::string& folder = folder_;
  // The operator's change is to be seen by the very next login here, on either engine.
  const std::string settingsPath =
      WriteSettings(folder, 0, "log_file = \"accountd.log\"\nswitch_poll_milliseconds = 0\n", database_);
  const std::string program = DG_ACCOUNTD_PATH;

  pid_t child = -1;
  const std::string terminal = folder + "/terminal.txt";
  const int port = StartProgram(settingsPath, folder + "/accountd.log", &child, terminal);
  ASSERT_GT(port, 0) << "the server never said it was serving";

  HttpClientSettings clientSettings;
  clientSettings.caBundlePath = test::SharedTestPki().caCert;
  // Let go of the client's kept-alive connection before the server is told to stop.
  auto client = std::make_unique<CurlHttpClient>(clientSettings);
  SigningKeys keys;
  keys.appKey = kAppKey;
  keys.appSecret = kSecret;
  keys.version = "1.0.0";
  // A sign is accepted once: each request carries a number of its own.
  int requestsMade = 0;
  auto get = [&](const std::string& path) {
    const RequestParams extra = {{"unique_id", std::to_string(requestsMade++)}};
    const std::string url =
        "https://127.0.0.1:" + std::to_string(port) + path + "?" + BuildRequestData(keys, &extra, false).value();
    const auto transfer = client->Start(HttpRequest::Get(url));
    EXPECT_TRUE(transfer->WaitFor(20s));
    return Json::parse(transfer->result().body, nullptr, false);
  };
  const Json registered = get("/api_v2/auth/register");
  ASSERT_EQ(registered.value("code", -1), 0) << registered.dump();
  keys.userId = registered["data"]["uid"].get<std::string>();
  EXPECT_EQ(get("/api_v2/auth/login")["data"]["has_not_global_draw"], false);

  const std::string admin = program + " admin --settings " + settingsPath;
  EXPECT_EQ(std::system((admin + " switch cash-out off >/dev/null").c_str()), 0);
  EXPECT_EQ(get("/api_v2/auth/login")["data"]["has_not_global_draw"], true);
  EXPECT_EQ(std::system((admin + " blacklist add " + *keys.userId + " >/dev/null").c_str()), 0);
  EXPECT_EQ(get("/api_v2/auth/login")["data"]["has_black_list"], true);
  EXPECT_NE(std::system((admin + " frobnicate 2>/dev/null").c_str()), 0);

  client.reset();
  kill(child, SIGTERM);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;

  // The terminal says where the log is and nothing else went well enough to need a person;
  // the log file holds every answer.
  std::ifstream terminalFile(terminal);
  std::stringstream shown;
  shown << terminalFile.rdbuf();
  EXPECT_EQ(shown.str(), "accountd: the full log is in " + folder + "/accountd.log\n");
  std::ifstream logFile(folder + "/accountd.log");
  std::stringstream logged;
  logged << logFile.rdbuf();
  for (const char* line :
       {"accountd: /api_v2/auth/register ok", "accountd: /api_v2/auth/login ok", "accountd: stopping"}) {
    EXPECT_NE(logged.str().find(line), std::string::npos) << line << " missing from\n" << logged.str();
  }
}

// kill -9 of a server under load: every account whose registration was answered is in the
// database when it comes back; the load is a bounded number of requests, and the kill comes
// after a number of answers, not after a time.
TEST_P(AccountdProgram, NothingAcknowledgedIsLostWhenTheServerIsKilledUnderLoad) {
  // Every registration comes from one address here: lift the allowance per address.
  const std::string settingsPath =
      WriteSettings(folder_, 0, "log_file = \"accountd.log\"\nregister_burst = 1000000\n", database_);
  pid_t child = -1;
  const int port = StartProgram(settingsPath, folder_ + "/accountd.log", &child);
  ASSERT_GT(port, 0) << "the server never said it was serving";

  constexpr int kClients = 4;
  constexpr int kMostEach = 400;
  constexpr int kKillAfter = 150;
  std::mutex mutex;
  std::condition_variable answered;
  std::vector<std::string> acknowledged;
  bool killed = false;
  int finished = 0;  // clients that stopped (a server that died by itself ends the wait too)
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c) {
    clients.emplace_back([&, c] {
      HttpClientSettings clientSettings;
      clientSettings.caBundlePath = test::SharedTestPki().caCert;
      CurlHttpClient client(clientSettings);
      SigningKeys keys;
      keys.appKey = kAppKey;
      keys.appSecret = kSecret;
      keys.version = "1.0.0";
      for (int i = 0; i < kMostEach; ++i) {
        // Each request its own sign.
        const RequestParams extra = {{"unique_id", std::to_string(c) + "-" + std::to_string(i)}};
        const std::string url = "https://127.0.0.1:" + std::to_string(port) + "/api_v2/auth/register?" +
                                BuildRequestData(keys, &extra, false).value();
        const auto transfer = client.Start(HttpRequest::Get(url));
        if (!transfer->WaitFor(20s) || !transfer->result().TransportOk()) break;  // the server is gone
        const Json body = Json::parse(transfer->result().body, nullptr, false);
        if (body.is_discarded() || body.value("code", -1) != 0) continue;
        std::lock_guard lock(mutex);
        acknowledged.push_back(body["data"]["uid"].get<std::string>());
        answered.notify_all();
        if (killed) break;
      }
      std::lock_guard lock(mutex);
      ++finished;
      answered.notify_all();
    });
  }
  {
    std::unique_lock lock(mutex);
    answered.wait(lock, [&] { return acknowledged.size() >= static_cast<size_t>(kKillAfter) || finished == kClients; });
    EXPECT_GE(acknowledged.size(), static_cast<size_t>(kKillAfter)) << "the server stopped answering by itself";
    kill(child, SIGKILL);
    killed = true;
  }
  for (auto& thread : clients) thread.join();
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;

  std::string error;
  auto store = AccountStore::Open(database_, &error);
  ASSERT_NE(store, nullptr) << error;
  size_t lost = 0;
  for (const std::string& uid : acknowledged) {
    if (!store->Find(uid).has_value()) ++lost;
  }
  EXPECT_EQ(lost, 0u) << "of " << acknowledged.size() << " acknowledged registrations";
}

// SIGTERM with a grace period: /readyz fails at once, the game's calls are still answered
// (each closing its connection), and a second signal ends the grace early; the exit is clean.
TEST_P(AccountdProgram, ADrainFailsReadinessFirstAndKeepsServing) {
  const std::string settingsPath =
      WriteSettings(folder_, 0, "log_file = \"accountd.log\"\ndrain_grace_ms = 600000\n", database_);
  pid_t child = -1;
  const int port = StartProgram(settingsPath, folder_ + "/accountd.log", &child);
  ASSERT_GT(port, 0) << "the server never said it was serving";
  auto ask = [&](const std::string& target) {
    test::TlsClient client(test::SharedTestPki().caCert);
    std::optional<test::RawAnswer> answer;
    if (client.Connect(port) && client.Handshake() &&
        client.Send("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")) {
      answer = client.Read();
    }
    return answer;
  };
  ASSERT_EQ(ask("/readyz").value_or(test::RawAnswer{}).status, 200);
  kill(child, SIGTERM);
  // The signal is taken on the server's own time: ask until it shows (the guard is far away).
  int status = 0;
  for (int i = 0; i < 20000 && status != 503; ++i) status = ask("/readyz").value_or(test::RawAnswer{}).status;
  ASSERT_EQ(status, 503) << "readiness still held after SIGTERM";
  SigningKeys keys;
  keys.appKey = kAppKey;
  keys.appSecret = kSecret;
  keys.version = "1.0.0";
  const auto registered = ask("/api_v2/auth/register?" + BuildRequestData(keys, nullptr, false).value());
  ASSERT_TRUE(registered.has_value()) << "not served during the grace period";
  EXPECT_EQ(Json::parse(registered->body).value("code", -1), 0) << registered->body;
  EXPECT_NE(registered->head.find("Connection: close\r\n"), std::string::npos) << registered->head;

  kill(child, SIGTERM);
  int exit = 0;
  waitpid(child, &exit, 0);
  EXPECT_TRUE(WIFEXITED(exit) && WEXITSTATUS(exit) == 0) << "status " << exit;
  std::ifstream logFile(folder_ + "/accountd.log");
  std::stringstream logged;
  logged << logFile.rdbuf();
  EXPECT_NE(logged.str().find("accountd: draining"), std::string::npos) << logged.str();
}

INSTANTIATE_TEST_SUITE_P(Engines, AccountdProgram, ::testing::Values(Engine::Sqlite, Engine::Postgres), EngineName);

}  // namespace
}  // namespace dg::accountd
