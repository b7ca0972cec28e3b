// The account component against the reference account server run in this process, and
// against scripted answers for what that server never says.
#include "account/account_client.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "account/account_test_env.h"
#include "core/game_settings.h"
#include "platform/drivers/net/test_pki.h"
#include "platform/log/log.h"
#include "platform/drivers/net/curl_http_client.h"
#include "platform/drivers/net/fake_http_client.h"
#include "platform/drivers/store/key_value_store.h"
#include "services/cash_out_switch.h"
#include "services/game_service.h"
#include "services/stored_keys.h"
#include "support/game_test.h"

namespace dg {
namespace {

using namespace std::chrono_literals;

// The key must follow "?" or "&" and end at "=", so looking for "uid" does not match a parameter
// whose name merely ends in those letters.
bool HasParam(const std::string& url, const std::string& key) {
  return url.find("?" + key + "=") != std::string::npos || url.find("&" + key + "=") != std::string::npos;
}

// Returns the raw value, with no percent-decoding. In "?a=1&uid=7&b=2" the lead "&uid=" is found
// at 4, the value starts at 9 and the next "&" is at 10, which gives "7". A missing key and an
// empty value both return an empty string; HasParam tells them apart.
std::string Param(const std::string& url, const std::string& key) {
  for (const std::string& lead : {"?" + key + "=", "&" + key + "="}) {
    const size_t at = url.find(lead);
    if (at == std::string::npos) continue;
    const size_t start = at + lead.size();
    // For the last parameter find returns npos, and the huge count that remains after subtracting
    // start is clamped by substr to the end of the URL.
    return url.substr(start, url.find('&', start) - start);
  }
  return {};
}

// Runs the component over real HTTPS through curl, with a wrapper around the client that records
// URLs and lets tests wait for answers. The store, the server's records and the recorded URLs
// carry on across launches within one test, so counts of requests are totals unless a test
// subtracts a baseline.
class TarnSdkServerTest : public testing::GameTest {
 protected:
  TarnSdkServerTest() {
    settings_.account.base_url = server_.BaseUrl();
    settings_.account.app_key = test::ReferenceServer::kAppKey;
    settings_.account.secret = test::ReferenceServer::kSecret;
    settings_.account.ca_bundle = test::SharedTestPki().caCert;
    settings_.account.version = "1.9";
    curl_ = std::make_unique<CurlHttpClient>(ClientSettings());
    http_ = std::make_unique<test::TrackingHttpClient>(*curl_);
    // The address is handed over, not a copy, so a test can change settings_.account afterwards
    // and have its next Launch use the new value.
    InstallSettings(&settings_);
    hostServices.http = http_.get();
  }

  // The server check sits here because a fatal googletest assertion returns from its function and
  // cannot be used in a constructor. A failure here also keeps the test body from running.
  void SetUp() override { ASSERT_TRUE(server_.ok()) << server_.error(); }

  // Starts the flow on a fresh component and runs frames until it has ended and the
  // user-info sync it may start has been answered.
  AccountClient* Launch() {
    // Each launch a second after the one before, as a player's would be: the server
    // accepts a signed request once, and a relaunch within the same second would sign
    // the very login the launch before sent.
    wallClock.AdvanceSeconds(1);
    AccountClient* sdk = AccountClient::Instance();
    EXPECT_NE(sdk, nullptr);
    // Cleared on each launch, so the tests read these as the outcome of the latest launch, not as
    // totals.
    logins_ = 0;
    failures_ = 0;
    failure_.reset();
    sdk->LoginAction = [this] { ++logins_; };
    sdk->LoginFailedAction = [this](AccountClient::LoginFailure why) {
      ++failures_;
      failure_ = why;
    };
    sdk->StartRegister();
    // Either outcome ends the wait. Waiting for a login alone would hang on every test that
    // expects a failure.
    EXPECT_TRUE(test::PumpUntil(world(), *http_, [&] { return logins_ + failures_ > 0; })) << "the flow never ended";
    Settle();
    return sdk;
  }
  // Stops the server; the client is made anew first so that no kept-alive connection
  // holds the server's stop back.
  void StopServer() {
    // The wrapper was built on *curl_, so it goes before the client it uses. hostServices.http
    // points at the destroyed wrapper until it is set again below, so no frame may run in between.
    http_.reset();
    curl_ = std::make_unique<CurlHttpClient>(ClientSettings());
    http_ = std::make_unique<test::TrackingHttpClient>(*curl_);
    hostServices.http = http_.get();
    server_.Stop();
  }
  static HttpClientSettings ClientSettings() {
    HttpClientSettings client;
    client.caBundlePath = test::SharedTestPki().caCert;
    client.connectTimeout = 5s;
    client.requestTimeout = 10s;
    return client;
  }
  // Frames until every request in flight has been answered and handled.
  void Settle() {
    while (http_->WaitForOne(20s)) Step();
    // The extra frames let work that follows the last answer run before a test looks at the
    // results.
    for (int i = 0; i < 3; ++i) Step();
  }

  std::vector<std::string> Urls(const std::string& path) const { return http_->UrlsWith(path); }

  // Members are destroyed in reverse order, so http_ goes before the curl_ it was built on, and
  // both go before the server they talk to. Keep this order when adding members.
  test::ReferenceServer server_;
  Settings settings_;
  std::unique_ptr<CurlHttpClient> curl_;
  std::unique_ptr<test::TrackingHttpClient> http_;
  int logins_ = 0;
  int failures_ = 0;
  std::optional<AccountClient::LoginFailure> failure_;
};

// Follows the whole chain on an empty store: register without a uid, store the uid the server
// gives, log in with it, then fetch the user info. Both sides are checked, the URLs the client
// sent and the counts the server kept for that account.
TEST_F(TarnSdkServerTest, FirstLaunchRegistersThenLogsInWithTheNewUserId) {
  LogCapture log;
  AccountClient* sdk = Launch();
  EXPECT_EQ(logins_, 1);
  EXPECT_EQ(failures_, 0);

  const auto registrations = Urls("/api_v2/auth/register");
  ASSERT_EQ(registrations.size(), 1u);
  EXPECT_FALSE(HasParam(registrations[0], "uid"));
  for (const char* key : {"timestamp", "app_key", "version", "sign"})
    EXPECT_TRUE(HasParam(registrations[0], key)) << key;
  // The base URL ends in a slash and the path begins with one.
  EXPECT_NE(registrations[0].find(":" + std::to_string(server_.port()) + "//api_v2/auth/register?"), std::string::npos);

  const std::string uid = store().GetString(stored_key::kPomeloUserId);
  ASSERT_FALSE(uid.empty());
  EXPECT_EQ(sdk->UserId(), uid);
  // Parsing the stored text checks its format as well as its presence.
  EXPECT_TRUE(DateTime::ParseStoredText(store().GetString(stored_key::kRegisterTime)).has_value());
  const auto logins = Urls("/api_v2/auth/login");
  ASSERT_EQ(logins.size(), 1u);
  EXPECT_EQ(Param(logins[0], "uid"), uid);

  // The login was applied and the user info fetched with the same account.
  EXPECT_EQ(server_.store().Find(uid)->logins, 1);
  EXPECT_EQ(server_.store().Find(uid)->userInfoRequests, 1);
  EXPECT_TRUE(sdk->UserInfoLoaded);
  EXPECT_EQ(sdk->UserInfo.invitation_code, server_.store().Find(uid)->invitationCode);
  EXPECT_TRUE(sdk->LoginCertify);
  // No forced version was set on the server, so the login leaves this at 0. A launch without a
  // successful login leaves -1.
  EXPECT_EQ(sdk->versionResult, 0);
  EXPECT_TRUE(CashOutSwitch::IsOn());
  EXPECT_TRUE(log.Contains("注册成功"));
  EXPECT_TRUE(log.Contains("EntrySwitch:True"));
  // Each answer is logged by its record, size and code, at debug level — never its text,
  // which holds the player's account.
  for (const char* answer : {"/api_v2/auth/register, 结果:ReqRegister, ", "/api_v2/auth/login, 结果:ReqLogin, ",
                             "/api_v2/h5/userinfo, 结果:RespUserInfo, "}) {
    EXPECT_EQ(log.LevelOf(std::string("Post请求接口:") + answer), LogLevel::Debug) << answer;
  }
  const std::string invitationCode = server_.store().Find(uid)->invitationCode;
  // This has to stop the test: an empty search text is found at position 0 of every line, so the
  // loop below would report a leak on each one.
  ASSERT_FALSE(invitationCode.empty());
  for (const std::string& line : log.Lines()) {
    EXPECT_EQ(line.find(test::ReferenceServer::kSecret), std::string::npos) << "the secret was logged: " << line;
    EXPECT_EQ(line.find(test::ReferenceServer::kAppKey), std::string::npos) << "the app key was logged: " << line;
    EXPECT_EQ(line.find(invitationCode), std::string::npos) << "an answer was logged whole: " << line;
    EXPECT_EQ(line.find("{\"code\""), std::string::npos) << "an answer was logged whole: " << line;
    // Lines that describe an answer must give its size and code 0, which also shows that none of
    // this launch's answers was an error.
    if (line.find("结果:") != std::string::npos) {
      EXPECT_NE(line.find(" bytes, code 0"), std::string::npos) << line;
    }
  }
}

// The restart keeps the store and the same recording client, so the totals after two launches are
// one registration and two logins.
TEST_F(TarnSdkServerTest, LaterLaunchesSendNoRegistration) {
  Launch();
  const std::string uid = store().GetString(stored_key::kPomeloUserId);
  RestartGame();
  AccountClient* sdk = Launch();
  EXPECT_EQ(logins_, 1);
  EXPECT_EQ(Urls("/api_v2/auth/register").size(), 1u) << "the second launch registered again";
  const auto logins = Urls("/api_v2/auth/login");
  ASSERT_EQ(logins.size(), 2u);
  EXPECT_EQ(Param(logins[1], "uid"), uid);
  EXPECT_EQ(sdk->UserId(), uid);
  EXPECT_EQ(server_.store().Find(uid)->logins, 2);
}

TEST_F(TarnSdkServerTest, TheCashOutSwitchFollowsTheServer) {
  struct Case {
    bool cashOut;
    bool switchOn;
    const char* line;
  };
  const Case cases[] = {{false, false, "EntrySwitch:False"}, {true, true, "EntrySwitch:True"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ASSERT_TRUE(server_.store().SetCashOut(c.cashOut));
    // The switch is first set to the opposite of the expected value, so a launch that leaves it
    // alone fails the case.
    CashOutSwitch::Set(!c.switchOn);
    LogCapture log;
    Launch();
    EXPECT_EQ(CashOutSwitch::IsOn(), c.switchOn);
    EXPECT_TRUE(log.Contains(c.line));
  }
}

// The first launch creates the account, as the server can only black-list one it knows. The second
// login still succeeds and counts as a login, but nothing further is sent.
TEST_F(TarnSdkServerTest, ABlackListedAccountSendsNoUserInfoRequest) {
  Launch();
  const std::string uid = store().GetString(stored_key::kPomeloUserId);
  ASSERT_TRUE(server_.store().SetBlackListed(uid, true));
  const int64_t before = server_.store().Find(uid)->userInfoRequests;
  const size_t sent = Urls("/api_v2/h5/userinfo").size();

  AccountClient* sdk = Launch();
  EXPECT_EQ(logins_, 1);
  EXPECT_TRUE(sdk->HideEntrace());
  EXPECT_FALSE(sdk->LoginCertify);
  EXPECT_EQ(Urls("/api_v2/h5/userinfo").size(), sent);
  EXPECT_EQ(server_.store().Find(uid)->userInfoRequests, before);

  // A direct call is dropped as well, and neither callback runs. Callers must not wait for one of
  // them on a black-listed account.
  bool called = false;
  sdk->SyncUserInfo([&](const RespUserInfo&) { called = true; },
                    [&](const std::optional<ResponseError>&) { called = true; });
  Settle();
  EXPECT_FALSE(called);
  EXPECT_EQ(Urls("/api_v2/h5/userinfo").size(), sent);
}

// The result is 1 only when the forced version sorts strictly after "1.9" as text. "1.9.1" does
// because "1.9" is its beginning and shorter; an equal or empty text gives 0. The update address
// is taken over in each case, even where no update is forced.
TEST_F(TarnSdkServerTest, ForcedVersionsCompareAsText) {
  struct Case {
    const char* force;
    int versionResult;
  };
  // The application's version is "1.9": "1.10" sorts before it.
  const Case cases[] = {{"1.10", 0}, {"2.0", 1}, {"1.9", 0}, {"1.9.1", 1}, {"", 0}, {"1.8", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.force);
    ASSERT_TRUE(server_.store().SetForceVersion({c.force, "https://127.0.0.1/update"}));
    AccountClient* sdk = Launch();
    EXPECT_EQ(sdk->versionResult, c.versionResult);
    EXPECT_EQ(sdk->updateUrl, "https://127.0.0.1/update");
  }
}

TEST_F(TarnSdkServerTest, ARefusedUserInfoCallsTheErrorCallbackWithNoRecord) {
  AccountClient* sdk = Launch();
  ASSERT_TRUE(sdk->UserInfoLoaded);
  const RespUserInfo loaded = sdk->UserInfo;
  // An id the server has no account for makes it answer with a refusal, so the request itself
  // succeeds at the HTTP level.
  sdk->SetUserId("no-such-account");
  int successes = 0, errors = 0;
  // Starts out holding a value, so an empty one at the end proves that the callback handed over
  // nothing. An optional that began empty could not show that.
  std::optional<ResponseError> reported{ResponseError(0, "untouched")};
  sdk->SyncUserInfo([&](const RespUserInfo&) { ++successes; },
                    [&](const std::optional<ResponseError>& e) {
                      ++errors;
                      reported = e;
                    });
  Settle();
  EXPECT_EQ(successes, 0);
  EXPECT_EQ(errors, 1);
  EXPECT_FALSE(reported.has_value());
  // A refusal leaves the record of the earlier successful sync in place: the loaded flag and the
  // invitation code are those from the launch.
  EXPECT_TRUE(sdk->UserInfoLoaded);
  EXPECT_EQ(sdk->UserInfo.invitation_code, loaded.invitation_code);
}

// Unlike a refusal by the server, a transport failure reaches the error callback with a filled
// record: code -1 and a message. The server is stopped only after the launch, so the client has an
// account when it asks.
TEST_F(TarnSdkServerTest, AFailedUserInfoRequestHandsOverTheHttpFailure) {
  AccountClient* sdk = Launch();
  StopServer();
  std::optional<ResponseError> reported;
  int errors = 0;
  // The success callback may be left null here, because only the error path is taken.
  sdk->SyncUserInfo(nullptr, [&](const std::optional<ResponseError>& e) {
    ++errors;
    reported = e;
  });
  Settle();
  EXPECT_EQ(errors, 1);
  ASSERT_TRUE(reported.has_value());
  EXPECT_EQ(reported->errCode(), -1);
  EXPECT_TRUE(reported->errMsg().has_value());
}

// A failed registration does not end the flow. The login still goes out, without a uid, and it is
// the login's failure that is reported, so one launch gives one failure and not two.
TEST_F(TarnSdkServerTest, AnUnreachableServerNeverCallsTheLoginActionButSaysTheLoginFailed) {
  StopServer();
  LogCapture log;
  AccountClient* sdk = Launch();
  EXPECT_EQ(logins_, 0);
  EXPECT_EQ(failures_, 1);
  EXPECT_EQ(Urls("/api_v2/auth/register").size(), 1u);
  const auto logins = Urls("/api_v2/auth/login");
  ASSERT_EQ(logins.size(), 1u);
  EXPECT_FALSE(HasParam(logins[0], "uid"));  // the registration failed
  EXPECT_FALSE(store().HasKey(stored_key::kPomeloUserId));
  EXPECT_FALSE(sdk->UserId().has_value());
  EXPECT_EQ(sdk->versionResult, -1);
  // No answer arrived to change the switch, so it keeps the value it had. The missing
  // "EntrySwitch:" line confirms that nothing was applied.
  EXPECT_TRUE(CashOutSwitch::IsOn());
  EXPECT_TRUE(Urls("/api_v2/h5/userinfo").empty());
  EXPECT_FALSE(log.Contains("EntrySwitch:"));
}

// The client signs with a secret the server does not share, so neither the registration nor the
// login is accepted and no id is kept in memory or in the store.
TEST_F(TarnSdkServerTest, AWrongSecretIsRefusedAndReportedAsAFailedLogin) {
  settings_.account.secret = "WrongSecret1";
  AccountClient* sdk = Launch();
  EXPECT_EQ(logins_, 0);
  EXPECT_EQ(failures_, 1);
  EXPECT_FALSE(sdk->UserId().has_value());
  EXPECT_FALSE(store().HasKey(stored_key::kPomeloUserId));
}

// Three requests are expected in this order: a login as "u-lost", a registration without a uid,
// and a login with the new id. LoginAction fires once, after the second login, and the refused
// first login is not reported as a failure.
TEST_F(TarnSdkServerTest, AnAccountTheServerDoesNotKnowIsRegisteredAnewAndTheProgressStays) {
  // The install's stored account is gone from the server: the server answers its login
  // with "unknown uid". The game registers a new account and logs in with it.
  store().SetString(stored_key::kPomeloUserId, "u-lost");
  // Values that a fresh install would not have, so a reset of the progress during the new
  // registration would show.
  store().SetInt(stored_key::kDiamond, 4321);
  store().SetFloat(stored_key::kPaypal, 12.5f);
  store().SetInt(stored_key::kCurLevel, 7);
  AccountClient* sdk = Launch();
  EXPECT_EQ(logins_, 1);
  EXPECT_EQ(failures_, 0);

  const auto logins = Urls("/api_v2/auth/login");
  ASSERT_EQ(logins.size(), 2u);
  EXPECT_EQ(Param(logins[0], "uid"), "u-lost");
  const auto registrations = Urls("/api_v2/auth/register");
  ASSERT_EQ(registrations.size(), 1u);
  EXPECT_FALSE(HasParam(registrations[0], "uid"));
  const std::string uid = store().GetString(stored_key::kPomeloUserId);
  ASSERT_FALSE(uid.empty());
  EXPECT_NE(uid, "u-lost");
  EXPECT_EQ(Param(logins[1], "uid"), uid);
  EXPECT_EQ(sdk->UserId(), uid);
  ASSERT_TRUE(server_.store().Find(uid).has_value());
  EXPECT_EQ(server_.store().Find(uid)->logins, 1);
  EXPECT_TRUE(sdk->UserInfoLoaded);  // the user info of the new account
  EXPECT_TRUE(store().HasKey(stored_key::kRegisterTime));
  // The player's progress lives on the device and is untouched.
  EXPECT_EQ(store().GetInt(stored_key::kDiamond), 4321);
  EXPECT_FLOAT_EQ(store().GetFloat(stored_key::kPaypal), 12.5f);
  EXPECT_EQ(store().GetInt(stored_key::kCurLevel), 7);

  // The next launch logs straight in with the new account.
  RestartGame();
  Launch();
  EXPECT_EQ(logins_, 1);
  EXPECT_EQ(Urls("/api_v2/auth/register").size(), 1u);
  // The URL list still holds both logins of the first launch, so the last entry is the one this
  // launch sent.
  EXPECT_EQ(Param(Urls("/api_v2/auth/login").back(), "uid"), uid);
}

// Each case makes a launch fail in one way and checks the reason passed to LoginFailedAction. None
// of them stores an account, so each case starts again from a registration.
TEST_F(TarnSdkServerTest, AFailedLoginSaysWhy) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::function<void()> undo;
    AccountClient::LoginFailure why;
  };
  // Copied before any case runs, since the "refused" case overwrites the setting and its undo
  // needs the original value.
  const std::string secret = settings_.account.secret;
  const Case cases[] = {
      // The device's clock runs an hour ahead of the server's.
      {"device clock", [this] { AdvanceWall(3600); }, [this] { AdvanceWall(-3600); },
       AccountClient::LoginFailure::ClockWrong},
      {"refused", [this] { settings_.account.secret = "WrongSecret1"; },
       [this, secret] { settings_.account.secret = secret; }, AccountClient::LoginFailure::Refused},
      {"unreachable", [this] { StopServer(); }, [] {}, AccountClient::LoginFailure::NoConnection},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    Launch();
    EXPECT_EQ(logins_, 0);
    EXPECT_EQ(failures_, 1);
    EXPECT_EQ(failure_, c.why);
    EXPECT_FALSE(store().HasKey(stored_key::kPomeloUserId));
    c.undo();
  }
}

// ---------------------------------------------------------------- scripted answers

constexpr char kBase[] = "https://127.0.0.1:9/";

// Replaces the network with a fake client whose answers are chosen by URL prefix, which allows
// malformed, refused and timed-out answers on demand. No server checks the signature here, so the
// key and secret can be made up.
class TarnSdkScriptedTest : public testing::GameTest {
 protected:
  TarnSdkScriptedTest() {
    settings_.account.base_url = kBase;
    settings_.account.app_key = "12345678901234";
    settings_.account.secret = "AbCdEf123456";
    settings_.account.version = "1.0";
    InstallSettings(&settings_);
    hostServices.http = &fake_;
    // Requests are completed without a test having to release them. The test of overlapping flows
    // turns this off to hold a request open.
    fake_.SetAutoComplete(true);
  }

  // The "?" closes the path, so a script does not also match a longer path with the same
  // beginning. Tests that loop over cases script the same path again and count on the newer answer
  // being used.
  void Answer(const std::string& path, HttpResponse response) {
    // The base URL ends in a slash and the path begins with one.
    fake_.ScriptPrefix(std::string(kBase) + path + "?", std::move(response));
  }

  // Unlike the other fixture's Launch, this one does not clear the counters, so a test that
  // launches repeatedly must zero them itself.
  AccountClient* Launch() {
    // Each launch a second after the one before, as a player's would be: the server
    // accepts a signed request once, and a relaunch within the same second would sign
    // the very login the launch before sent.
    wallClock.AdvanceSeconds(1);
    AccountClient* sdk = AccountClient::Instance();
    sdk->LoginAction = [this] { ++logins_; };
    sdk->LoginFailedAction = [this](AccountClient::LoginFailure why) {
      ++failures_;
      failure_ = why;
    };
    sdk->StartRegister();
    // A fixed number of frames is enough here because the fake needs no waiting. A flow that takes
    // more steps than this would be cut off before its outcome is counted.
    for (int i = 0; i < 10; ++i) Step();
    return sdk;
  }

  // Searches all requests sent since the test began, so later launches see the earlier ones too.
  std::vector<std::string> Urls(const std::string& fragment) const {
    std::vector<std::string> urls;
    for (const auto& r : fake_.Requests())
      if (r.url.find(fragment) != std::string::npos) urls.push_back(r.url);
    return urls;
  }

  Settings settings_;
  FakeHttpClient fake_;
  int logins_ = 0;
  int failures_ = 0;
  std::optional<AccountClient::LoginFailure> failure_;
};

// All answers are successes without data. The switch starts off, so finding it on shows that a
// login lacking the field turns it on. The registration time is stored on code 0 alone, even
// though no uid came with it.
TEST_F(TarnSdkScriptedTest, ABareSuccessfulLoginSwitchesCashOutOnAndSetsNoUserId) {
  Answer("/api_v2/auth/register", FakeHttpClient::Ok(R"({"code":0})"));
  Answer("/api_v2/auth/login", FakeHttpClient::Ok(R"({"code":0})"));
  Answer("/api_v2/h5/userinfo", FakeHttpClient::Ok(R"({"code":0})"));
  CashOutSwitch::Set(false);
  AccountClient* sdk = Launch();
  EXPECT_EQ(logins_, 1);
  EXPECT_TRUE(CashOutSwitch::IsOn());
  EXPECT_FALSE(sdk->UserId().has_value());
  EXPECT_FALSE(store().HasKey(stored_key::kPomeloUserId));
  EXPECT_TRUE(store().HasKey(stored_key::kRegisterTime));
}

// The registration is refused, so the login goes out without an id and its answer names one. That
// id reaches the store but not UserId(), so the user info request of this launch has no uid
// either.
TEST_F(TarnSdkScriptedTest, ALoginUserIdIsKeptForTheNextLaunchButNotUsedInThisOne) {
  Answer("/api_v2/auth/register", FakeHttpClient::Ok(R"({"code":1500,"msg":"server error"})"));
  Answer("/api_v2/auth/login", FakeHttpClient::Ok(R"({"code":0,"data":{"uid":"u-from-login"}})"));
  Answer("/api_v2/h5/userinfo", FakeHttpClient::Ok(R"({"code":0,"data":{"invitation_code":"X"}})"));
  AccountClient* sdk = Launch();
  EXPECT_EQ(logins_, 1);
  EXPECT_FALSE(store().HasKey(stored_key::kRegisterTime)) << "a refused registration stored its time";
  EXPECT_EQ(store().GetString(stored_key::kPomeloUserId), "u-from-login");
  EXPECT_FALSE(sdk->UserId().has_value());
  const auto info = Urls("/api_v2/h5/userinfo");
  ASSERT_EQ(info.size(), 1u);
  EXPECT_FALSE(HasParam(info[0], "uid"));
  EXPECT_EQ(sdk->UserInfo.invitation_code, "X");
}

// Covers unreadable JSON, a refusal code, an HTTP error status and a transport error. Each ends in
// one failure with its own log line, no user info request, and the switch as it was.
TEST_F(TarnSdkScriptedTest, AnswersThatAreNoEnvelopeEndTheRequestWithALogLine) {
  struct Case {
    const char* name;
    HttpResponse login;
    const char* logged;
  };
  const Case cases[] = {
      {"invalid JSON", FakeHttpClient::Ok("<html>busy</html>"),
       "the answer of /api_v2/auth/login is unusable: not valid JSON"},
      {"refused", FakeHttpClient::Ok(R"({"code":1003,"msg":"bad sign"})"),
       "/api_v2/auth/login refused with code 1003 (bad sign)"},
      {"HTTP error", FakeHttpClient::Status(503), "/api_v2/auth/login failed: -1 HTTP/1.1 503 Service Unavailable"},
      {"time-out", FakeHttpClient::Fails(HttpTransportError::Timeout, "Operation timed out"),
       "/api_v2/auth/login failed: -1 Operation timed out"},
  };
  // A stored id skips the registration, so the login is the only answer that needs a script.
  store().SetString(stored_key::kPomeloUserId, "u1");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Answer("/api_v2/auth/login", c.login);
    CashOutSwitch::Set(true);
    logins_ = failures_ = 0;
    LogCapture log;
    AccountClient* sdk = Launch();
    EXPECT_EQ(logins_, 0);
    EXPECT_EQ(failures_, 1);
    EXPECT_TRUE(log.Contains(c.logged));
    EXPECT_TRUE(CashOutSwitch::IsOn());
    EXPECT_EQ(sdk->versionResult, -1);
    // The list spans all cases so far, so this also checks the earlier ones again.
    EXPECT_TRUE(Urls("/api_v2/h5/userinfo").empty());
  }
}

// Each login is answered with code 1005, the unknown uid. That allows one new registration and a
// second login; another 1005 then ends the flow, which keeps a server that knows no account from
// causing an endless loop.
TEST_F(TarnSdkScriptedTest, AnUnknownUidRegistersAnewOnlyOncePerLaunch) {
  struct Case {
    const char* name;
    HttpResponse registration;
    size_t logins;
    const char* storedUid;
  };
  const Case cases[] = {
      // The new account is not known either: the flow ends instead of registering again.
      {"new account unknown too", FakeHttpClient::Ok(R"({"code":0,"data":{"uid":"u-new"}})"), 2, "u-new"},
      // The new registration fails: the login goes out without "uid", as on a first launch.
      {"registration fails", FakeHttpClient::Fails(HttpTransportError::ConnectionFailed, "refused"), 2, "u-lost"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t registrationsBefore = Urls("/api_v2/auth/register").size();
    const size_t loginsBefore = Urls("/api_v2/auth/login").size();
    Answer("/api_v2/auth/register", c.registration);
    Answer("/api_v2/auth/login", FakeHttpClient::Ok(R"({"code":1005,"msg":"unknown uid"})"));
    store().SetString(stored_key::kPomeloUserId, "u-lost");
    logins_ = failures_ = 0;
    Launch();
    EXPECT_EQ(logins_, 0);
    EXPECT_EQ(failures_, 1);
    // The reason comes from the last login, so it is Refused even in the case where the
    // registration failed for lack of a connection.
    EXPECT_EQ(failure_, AccountClient::LoginFailure::Refused);
    EXPECT_EQ(Urls("/api_v2/auth/register").size() - registrationsBefore, 1u);
    auto logins = Urls("/api_v2/auth/login");
    // Drops the logins of earlier cases, so index 0 is this case's login with the lost id and
    // index 1 the one after the registration.
    logins.erase(logins.begin(), logins.begin() + static_cast<std::ptrdiff_t>(loginsBefore));
    ASSERT_EQ(logins.size(), c.logins);
    EXPECT_EQ(Param(logins[0], "uid"), "u-lost");
    EXPECT_EQ(HasParam(logins[1], "uid"), std::string(c.storedUid) == "u-new");
    EXPECT_EQ(store().GetString(stored_key::kPomeloUserId), c.storedUid);
  }
}

TEST_F(TarnSdkScriptedTest, DebugGivesTheTestUserWhenRegistrationNamesNone) {
  Answer("/api_v2/auth/register", FakeHttpClient::Ok(R"({"code":0,"data":{}})"));
  Answer("/api_v2/auth/login", FakeHttpClient::Ok(R"({"code":0})"));
  Answer("/api_v2/h5/userinfo", FakeHttpClient::Ok(R"({"code":0})"));
  // The flag is static and outlives the fixture, so it is reset straight after the launch, before
  // any assertion, to keep it from leaking into other tests.
  AccountClient::debug = true;
  AccountClient* sdk = Launch();
  AccountClient::debug = false;
  EXPECT_EQ(sdk->UserId(), "testuser");
  // The test user serves this run only. Storing it would make later launches skip the
  // registration.
  EXPECT_FALSE(store().HasKey(stored_key::kPomeloUserId));
  EXPECT_EQ(Param(Urls("/api_v2/auth/login").at(0), "uid"), "testuser");
}

TEST_F(TarnSdkScriptedTest, OneFlowAtATimeAndEachRunForgetsTheUserIdFirst) {
  // With answers held back, the first flow is still waiting for its login when the second
  // StartRegister arrives.
  fake_.SetAutoComplete(false);
  Answer("/api_v2/auth/login", FakeHttpClient::Ok(R"({"code":0})"));
  store().SetString(stored_key::kPomeloUserId, "u1");
  AccountClient* sdk = AccountClient::Instance();
  sdk->LoginAction = [this] { ++logins_; };
  sdk->StartRegister();
  sdk->StartRegister();  // ignored: the first flow is still running
  for (int i = 0; i < 3; ++i) Step();
  // One pending request, not two, shows that the second call sent nothing.
  EXPECT_EQ(fake_.PendingCount(), 1);
  sdk->SetUserId("changed");
  fake_.CompleteAll();
  for (int i = 0; i < 3; ++i) Step();
  // The user info request only exists once the login's answer has been handled in the frames
  // above, so it needs a release of its own.
  fake_.CompleteAll();  // the user info
  for (int i = 0; i < 3; ++i) Step();
  EXPECT_EQ(logins_, 1);
  EXPECT_EQ(Urls("/api_v2/auth/login").size(), 1u);
  // The check follows without a frame in between: StartRegister itself drops "changed" and reads
  // "u1" from the store before it returns.
  sdk->StartRegister();  // a new run picks the stored id up again
  EXPECT_EQ(sdk->UserId(), "u1");
}

// The login succeeds and the user info is refused with code 7, so both outcome lines appear. The
// parameters are checked for the masked key, then every captured line for the real one.
TEST_F(TarnSdkScriptedTest, DebugLogsPathsParametersAndTheSizeAndCodeOfResults) {
  Answer("/api_v2/auth/login", FakeHttpClient::Ok(R"({"code":0})"));
  Answer("/api_v2/h5/userinfo", FakeHttpClient::Ok(R"({"code":7})"));
  store().SetString(stored_key::kPomeloUserId, "u1");
  AccountClient::IsDebug = true;
  LogCapture log;
  Launch();
  AccountClient::IsDebug = false;
  EXPECT_TRUE(log.Contains("Get请求接口:/api_v2/auth/login, timestamp="));
  // The parameters are shown with the app key hidden.
  EXPECT_TRUE(log.Contains("&app_key=<hidden>&")) << ::testing::PrintToString(log.Lines());
  for (const std::string& line : log.Lines()) {
    EXPECT_EQ(line.find(settings_.account.app_key), std::string::npos) << "the app key was logged: " << line;
  }
  // Both bodies, such as {"code":0}, are 10 characters long, hence "10 bytes". Each answer is
  // logged twice, once as the request's outcome and once with the name of its record.
  const std::pair<const char*, const char*> answers[] = {
      {"Get请求成功：/api_v2/auth/login, 10 bytes, code 0",
       "Post请求接口:/api_v2/auth/login, 结果:ReqLogin, 10 bytes, code 0"},
      {"Get请求报错：/api_v2/h5/userinfo, 10 bytes, code 7",
       "Post请求接口:/api_v2/h5/userinfo, 结果:RespUserInfo, 10 bytes, code 7"},
  };
  for (const auto& [outcome, answer] : answers) {
    EXPECT_EQ(log.LevelOf(outcome), LogLevel::Debug) << outcome;
    EXPECT_EQ(log.LevelOf(answer), LogLevel::Debug) << answer;
  }
}

// With no component in the scene, Instance makes one and returns the same pointer on the next
// call. After the restart a component is placed before Instance is first called, and that one must
// be found instead of a second being made.
TEST_F(TarnSdkScriptedTest, InstanceFindsTheComponentInTheSceneOrMakesOneKeptAcrossLoads) {
  AccountClient* made = AccountClient::Instance();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->gameObject().name(), "TarnSDK");
  EXPECT_EQ(AccountClient::Instance(), made);
  RestartGame();
  InstallSettings(&settings_);
  GameObject* placed = world().CreateObject("Account");
  AccountClient* inScene = placed->AddComponent<AccountClient>();
  EXPECT_EQ(AccountClient::Instance(), inScene);
  EXPECT_EQ(inScene->apiHost, kBase);
  // This component has not logged in yet, so nothing has told it to hide the entrance.
  EXPECT_FALSE(inScene->HideEntrace());
}

// The version a request carries is the program's own, as the build defines it, unless the
// settings name another.
TEST_F(TarnSdkScriptedTest, TheRequestsCarryTheProgramsVersionUnlessTheSettingsNameOne) {
  hostServices.version = "3.2.1";
  // The empty setting falls back to the host's "3.2.1", while "1.0" overrides it.
  for (const char* configured : {"", "1.0"}) {
    SCOPED_TRACE(configured);
    settings_.account.version = configured;
    const size_t before = fake_.Requests().size();
    Launch();
    ASSERT_GT(fake_.Requests().size(), before);
    // The count taken before the launch is the index of the first request it sends. The "&" after
    // the expected version makes the match end there, so "1.0" would not pass for a longer
    // version.
    const std::string url = fake_.Requests()[before].url;
    EXPECT_NE(url.find(std::string("version=") + (*configured ? configured : "3.2.1") + "&"), std::string::npos) << url;
  }
}

}  // namespace
}  // namespace dg
