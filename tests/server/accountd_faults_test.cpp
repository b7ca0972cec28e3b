// The server when its database fails under it: a database that takes no writes (made
// read-only, or full), and a PostgreSQL server stopped and started again. Every request is
// answered with the server-error code and a log line naming the database's complaint;
// nothing is half done, and once the database is back the same requests succeed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <thread>

#include "account/request_signer.h"
#include "accountd_program.h"
#include "tls_client.h"
#include "account_service.h"
#include "account_store.h"
#include "platform/log/log.h"
#include "platform/drivers/net/test_pki.h"
#include "platform/time/wall_clock.h"
#include "server_settings.h"
#include "test_databases.h"

namespace dg::accountd {
namespace {

using test::Engine;

constexpr int64_t kNow = 1767225600;
constexpr const char* kServerError = R"({"code":1500,"msg":"server error"})";

ServerSettings Settings() {
  ServerSettings settings;
  settings.appKey = "12345678901234";
  settings.secret = "AbCdEf123456";
  return settings;
}

// Signed queries, each with a sign of its own.
class Signer {
 public:
  std::string Next(std::optional<std::string> uid = std::nullopt) {
    SigningKeys keys;
    keys.appKey = "12345678901234";
    keys.appSecret = "AbCdEf123456";
    keys.version = "1.0.0";
    keys.userId = std::move(uid);
    const RequestParams extra = {{"unique_id", std::to_string(made_++)}};
    return BuildRequestData(keys, &extra, false, kNow).value();
  }

 private:
  int made_ = 0;
};

struct Fault {
  std::string name;
  Engine engine;
  std::string connectionSetup;
  std::string complaint;  // what the database says, in the log line
  // Read-only: every write fails. Full: a change that needs no more room still succeeds.
  bool everyWriteFails;
};

class AccountdFaultTest : public ::testing::TestWithParam<Fault> {};

TEST_P(AccountdFaultTest, ADatabaseThatTakesNoWritesIsAServerErrorUntilItIsBack) {
  const Fault& fault = GetParam();
  if (fault.engine == Engine::Postgres && !test::PostgresAvailable()) GTEST_SKIP() << test::PostgresSkipReason();
  const std::string folder = test::MakeTempFolder("dg-accountd-fault");
  std::string error;
  const auto database = test::FreshDatabase(fault.engine, folder, &error);
  ASSERT_TRUE(database.has_value()) << error;
  const ServerSettings settings = Settings();
  ManualWallClock clock{kNow * 1000};
  Signer signer;

  // The database as it was before the fault: one account.
  std::string uid;
  {
    auto healthy = AccountStore::Open(*database, &error);
    ASSERT_NE(healthy, nullptr) << error;
    uid = healthy->CreateAccount(kNow).value.uid;
  }

  StoreOptions faulty;
  faulty.connectionSetup = fault.connectionSetup;
  auto store = AccountStore::Open(*database, &error, faulty);
  ASSERT_NE(store, nullptr) << "a database that takes no writes still opens: " << error;
  AccountService service(settings, *store, clock);
  // Registrations until the database refuses one (a full file takes a few first).
  std::vector<std::string> acknowledged;
  std::string refused;
  LogCapture log;
  for (int i = 0; i < 2000 && refused.empty(); ++i) {
    const std::string query = signer.Next();
    const ServiceAnswer answer = service.Handle("/api_v2/auth/register", query);
    if (answer.code == AnswerCode::Ok) {
      acknowledged.push_back(answer.uid);
    } else {
      EXPECT_EQ(answer.body, kServerError);
      refused = query;
    }
  }
  ASSERT_FALSE(refused.empty()) << "the database took every write";
  EXPECT_TRUE(log.Contains("/api_v2/auth/register refused 1500 (server error) uid=- database: ") &&
              log.Contains(fault.complaint))
      << "the log line names the database's complaint";
  const std::string refusedLogin = signer.Next(uid);
  const ServiceAnswer login = service.Handle("/api_v2/auth/login", refusedLogin);
  const ServiceAnswer info = service.Handle("/api_v2/h5/userinfo", signer.Next(uid));
  if (fault.everyWriteFails) {
    EXPECT_EQ(login.body, kServerError);
    EXPECT_EQ(info.body, kServerError);
  } else {
    EXPECT_TRUE(login.code == AnswerCode::Ok || login.body == kServerError) << login.body;
    EXPECT_TRUE(info.code == AnswerCode::Ok || info.body == kServerError) << info.body;
  }
  // Reading still works, and a refused login counted nothing.
  EXPECT_EQ(store->Find(uid).value().logins, login.code == AnswerCode::Ok ? 1 : 0);

  // The database is back: the very requests that were refused succeed (their signs were
  // not used up), and everything acknowledged is there.
  auto back = AccountStore::Open(*database, &error);
  ASSERT_NE(back, nullptr) << error;
  AccountService restored(settings, *back, clock);
  EXPECT_EQ(restored.Handle("/api_v2/auth/register", refused).code, AnswerCode::Ok);
  if (login.code != AnswerCode::Ok) {
    EXPECT_EQ(restored.Handle("/api_v2/auth/login", refusedLogin).code, AnswerCode::Ok);
  }
  EXPECT_EQ(back->Find(uid).value().logins, 1);
  for (const std::string& acked : acknowledged) EXPECT_TRUE(back->Find(acked).has_value()) << acked;
}

INSTANTIATE_TEST_SUITE_P(Faults, AccountdFaultTest,
                         ::testing::Values(Fault{"SqliteReadOnly", Engine::Sqlite, "PRAGMA query_only = ON",
                                                 "attempt to write a readonly database", true},
                                           // The file may not grow beyond the pages it has now.
                                           Fault{"SqliteFull", Engine::Sqlite, "PRAGMA max_page_count = 1",
                                                 "database or disk is full", false},
                                           Fault{"PostgresReadOnly", Engine::Postgres,
                                                 "SET default_transaction_read_only = on", "in a read-only transaction",
                                                 true}),
                         [](const ::testing::TestParamInfo<Fault>& info) { return info.param.name; });

// A registration over HTTPS to the server on `port`: the envelope's code, or -1.
int RawRegister(int port) {
  static int made = 0;
  SigningKeys keys;
  keys.appKey = test::kTestAppKey;
  keys.appSecret = test::kTestSecret;
  keys.version = "1.0.0";
  const RequestParams extra = {{"unique_id", std::to_string(made++)}};
  test::TlsClient client(test::SharedTestPki().caCert);
  if (!client.Connect(port) || !client.Handshake()) return -1;
  if (!client.Send("GET /api_v2/auth/register?" + BuildRequestData(keys, &extra, false).value() +
                   " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n")) {
    return -1;
  }
  const auto answer = client.Read();
  if (!answer) return -1;
  const auto code = answer->body.find("\"code\":");
  return code == std::string::npos ? -1 : std::atoi(answer->body.c_str() + code + 7);
}

// Runs scripts/pg-test-cluster and gives what it printed (the URL on a start).
std::optional<std::string> Cluster(const std::string& command, const std::string& folder) {
  const std::string line = std::string(DG_PG_TEST_CLUSTER) + " " + command + " " + folder;
  FILE* pipe = popen(line.c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  std::string out;
  char buffer[256];
  while (fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
  if (pclose(pipe) != 0) return std::nullopt;
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// A PostgreSQL of its own, stopped while the server runs and started again: requests fail
// with the server-error code while it is away and succeed once it is back, without a
// restart of the server.
TEST(AccountdPostgresFault, RequestsFailClearlyWhileTheDatabaseIsAwayAndSucceedAfter) {
  if (!test::PostgresAvailable()) GTEST_SKIP() << test::PostgresSkipReason();
  const std::string folder = test::MakeTempFolder("dg-accountd-pg-restart");
  const auto url = Cluster("start", folder);
  ASSERT_TRUE(url.has_value()) << "scripts/pg-test-cluster could not start a cluster";
  // Stopped and removed however the test ends (a cluster's folder is some 40 MB).
  struct StopAtEnd {
    std::string folder;
    ~StopAtEnd() {
      Cluster("stop", folder);
      std::error_code ignored;
      std::filesystem::remove_all(folder, ignored);
    }
  } stopAtEnd{folder};

  std::string error;
  auto store = AccountStore::Open(*url, &error);
  ASSERT_NE(store, nullptr) << error;
  ManualWallClock clock{kNow * 1000};
  const ServerSettings settings = Settings();
  AccountService service(settings, *store, clock);
  Signer signer;
  const ServiceAnswer registered = service.Handle("/api_v2/auth/register", signer.Next());
  ASSERT_EQ(registered.code, AnswerCode::Ok);
  ASSERT_EQ(service.Handle("/api_v2/auth/login", signer.Next(registered.uid)).code, AnswerCode::Ok);

  ASSERT_TRUE(Cluster("stop", folder).has_value());
  {
    LogCapture log;
    const std::string login = signer.Next(registered.uid);
    EXPECT_EQ(service.Handle("/api_v2/auth/login", login).body, kServerError);
    EXPECT_EQ(service.Handle("/api_v2/auth/register", signer.Next()).body, kServerError);
    EXPECT_EQ(service.Handle("/api_v2/h5/userinfo", signer.Next(registered.uid)).body, kServerError);
    EXPECT_TRUE(log.Contains("refused 1500 (server error) uid=" + registered.uid + " database: database " +
                             DatabaseForDisplay(*url) + ": cannot connect"));

    ASSERT_EQ(Cluster("start", folder), url) << "the cluster did not come back on its port";
    // The very login refused while it was away goes through now.
    EXPECT_EQ(service.Handle("/api_v2/auth/login", login).code, AnswerCode::Ok);
  }
  EXPECT_EQ(service.Handle("/api_v2/h5/userinfo", signer.Next(registered.uid)).code, AnswerCode::Ok);
  EXPECT_EQ(store->Find(registered.uid).value().logins, 2);

  // A restart between two requests, the server's connections idle in the pool: the next
  // login is answered at once, on a connection made again, and counted once.
  ASSERT_TRUE(Cluster("stop", folder).has_value());
  ASSERT_EQ(Cluster("start", folder), url) << "the cluster did not come back on its port";
  EXPECT_EQ(service.Handle("/api_v2/auth/login", signer.Next(registered.uid)).code, AnswerCode::Ok);
  EXPECT_EQ(store->Find(registered.uid).value().logins, 3);
}

// A failover as the pool meets it: connections made while their server was a standby (it
// takes no writes) stay in the pool after the primary is back. The first write that meets
// one drops it and the idle ones with it, and is made again on a fresh connection: the
// login succeeds at once and counts once. Here the standby is a role whose sessions start
// read-only, which the test turns off again (a fresh connection then goes to "the primary").
TEST(AccountdPostgresFault, ConnectionsLeftOnAReadOnlyServerAreMadeAnew) {
  if (!test::PostgresAvailable()) GTEST_SKIP() << test::PostgresSkipReason();
  std::string error;
  const auto fresh = test::FreshPostgresDatabase(&error);
  ASSERT_TRUE(fresh.has_value()) << error;
  const std::string admin = test::PostgresUrl();
  const std::string role = "dg_failover_" + std::to_string(getpid());
  ASSERT_TRUE(
      test::PostgresExec(admin, "DROP ROLE IF EXISTS " + role + "; CREATE ROLE " + role + " LOGIN SUPERUSER", &error))
      << error;
  struct DropAtEnd {
    std::string admin, role;
    ~DropAtEnd() { test::PostgresExec(admin, "DROP OWNED BY " + role + "; DROP ROLE " + role, nullptr); }
  } dropAtEnd{admin, role};
  std::string url = *fresh;
  url.replace(url.find("://dg@"), 6, "://" + role + "@");

  std::string uid;
  {
    auto primary = AccountStore::Open(url, &error);
    ASSERT_NE(primary, nullptr) << error;
    uid = primary->CreateAccount(kNow).value.uid;
  }
  ASSERT_TRUE(test::PostgresExec(admin, "ALTER ROLE " + role + " SET default_transaction_read_only = on", &error));
  auto store = AccountStore::Open(url, &error);
  ASSERT_NE(store, nullptr) << error;
  ManualWallClock clock{kNow * 1000};
  const ServerSettings settings = Settings();
  AccountService service(settings, *store, clock);
  Signer signer;
  {
    LogCapture log;
    EXPECT_EQ(service.Handle("/api_v2/auth/login", signer.Next(uid)).body, kServerError);
    EXPECT_EQ(service.Handle("/api_v2/h5/userinfo", signer.Next(uid)).body, kServerError);
    EXPECT_TRUE(log.Contains("read-only transaction"));
  }
  // Connections on the "standby", idle in the pool.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(store->Reachable());
  ASSERT_GE(store->Pool().idle, 1);

  ASSERT_TRUE(test::PostgresExec(admin, "ALTER ROLE " + role + " RESET default_transaction_read_only", &error));
  const int64_t madeBefore = store->Pool().made;
  for (const char* path : {"/api_v2/auth/login", "/api_v2/h5/userinfo", "/api_v2/auth/register"}) {
    const ServiceAnswer answer = service.Handle(
        path,
        signer.Next(std::string(path) == "/api_v2/auth/register" ? std::nullopt : std::optional<std::string>(uid)));
    EXPECT_EQ(answer.code, AnswerCode::Ok) << path << ": " << answer.body;
  }
  EXPECT_GT(store->Pool().made, madeBefore);
  EXPECT_EQ(store->Find(uid).value().logins, 1);
  EXPECT_EQ(store->Find(uid).value().userInfoRequests, 1);
}

// An instance started while its database is down serves anyway, answering every request
// with the server-error code (and not ready), and serves normally once the database is up,
// without a restart; the log says both.
TEST(AccountdPostgresFault, AnInstanceStartedWhileTheDatabaseIsDownServesOnceItIsUp) {
  if (!test::PostgresAvailable()) GTEST_SKIP() << test::PostgresSkipReason();
  ASSERT_TRUE(test::SharedTestPki().ok);
  const std::string folder = test::MakeTempFolder("dg-accountd-pg-late");
  const std::string cluster = test::MakeTempFolder("dg-accountd-pg-late-cluster");
  const auto url = Cluster("start", cluster);
  ASSERT_TRUE(url.has_value()) << "scripts/pg-test-cluster could not start a cluster";
  struct StopAtEnd {
    std::string folder;
    pid_t child = -1;
    ~StopAtEnd() {
      if (child > 0) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
      }
      Cluster("stop", folder);
      std::error_code ignored;
      std::filesystem::remove_all(folder, ignored);
    }
  } stopAtEnd{cluster};
  ASSERT_TRUE(Cluster("stop", cluster).has_value());

  const std::string settings = test::WriteServerSettings(folder, 0, "log_file = \"accountd.log\"\n", *url);
  const std::string log = folder + "/accountd.log";
  const int port = test::StartServerProgram(settings, log, &stopAtEnd.child, folder + "/terminal.txt");
  ASSERT_GT(port, 0) << "the server did not start without its database: " << test::FileText(folder + "/terminal.txt");
  EXPECT_TRUE(test::WaitForText(log, "every request fails until it is reached"));
  EXPECT_EQ(RawRegister(port), 1500);

  ASSERT_EQ(Cluster("start", cluster), url) << "the cluster did not come back on its port";
  EXPECT_TRUE(test::WaitForText(log, "reached; serving"));
  EXPECT_EQ(RawRegister(port), 0);
  kill(stopAtEnd.child, SIGTERM);
  int status = 0;
  waitpid(stopAtEnd.child, &status, 0);
  stopAtEnd.child = -1;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

// PgBouncer from Debian, in transaction mode, in front of one database of the test server;
// stopped when it goes.
class PgBouncer {
 public:
  static constexpr const char* kProgram = "/usr/sbin/pgbouncer";

  // Starts it on a free loopback port for `database` on the server at `serverPort`; false
  // with `why`.
  bool Start(int serverPort, const std::string& database, std::string* why) {
    folder_ = test::MakeTempFolder("dg-pgbouncer");
    chmod(folder_.c_str(), 0755);  // read by the user it runs as
    std::ofstream(folder_ + "/users.txt") << "\"dg\" \"\"\n";
    // A port taken by another server makes the start fail, and another is tried.
    for (int attempt = 0; attempt < 20; ++attempt) {
      port_ = 20000 + static_cast<int>((static_cast<unsigned>(getpid()) * 7919u + attempt * 104729u) % 12000u);
      std::ofstream(folder_ + "/pgbouncer.ini")
          << "[databases]\naccounts = host=127.0.0.1 port=" << serverPort << " dbname=" << database << " user=dg\n"
          << "[pgbouncer]\nlisten_addr = 127.0.0.1\nlisten_port = " << port_ << "\nunix_socket_dir =\n"
          << "auth_type = trust\nauth_file = " << folder_ << "/users.txt\npool_mode = transaction\n"
          << "default_pool_size = 4\nmax_client_conn = 200\nlogfile =\npidfile =\n";
      pid_ = fork();
      if (pid_ == 0) {
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        const std::string ini = folder_ + "/pgbouncer.ini";
        // It will not run as root: it takes the unprivileged user's identity, as the cluster does.
        if (getuid() == 0) {
          execl(kProgram, kProgram, "-u", "nobody", ini.c_str(), static_cast<char*>(nullptr));
        } else {
          execl(kProgram, kProgram, ini.c_str(), static_cast<char*>(nullptr));
        }
        _exit(127);
      }
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (std::chrono::steady_clock::now() < deadline) {
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) break;  // it could not listen there
        if (test::PostgresValue(Url(), "SELECT 1") == "1") return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      Stop();
    }
    *why = "pgbouncer did not start";
    return false;
  }
  std::string Url() const { return "postgresql://dg@127.0.0.1:" + std::to_string(port_) + "/accounts"; }
  void Stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
  }
  ~PgBouncer() { Stop(); }

 private:
  std::string folder_;
  pid_t pid_ = -1;
  int port_ = 0;
};

// Through a pooler in transaction mode each transaction may run on another server
// connection, where a statement prepared on the one before does not exist: with unnamed
// statements every login and registration from many threads goes through.
TEST(AccountdPostgresFault, LoginsGoThroughPgBouncerInTransactionModeWithUnnamedStatements) {
  if (!test::PostgresAvailable()) GTEST_SKIP() << test::PostgresSkipReason();
  if (access(PgBouncer::kProgram, X_OK) != 0) GTEST_SKIP() << "pgbouncer is not installed (apt-get install pgbouncer)";
  const std::string admin = test::PostgresUrl();
  const std::string database = "dg_bouncer_" + std::to_string(getpid());
  std::string error;
  ASSERT_TRUE(test::PostgresExec(admin, "DROP DATABASE IF EXISTS " + database, &error)) << error;
  ASSERT_TRUE(test::PostgresExec(admin, "CREATE DATABASE " + database, &error)) << error;
  PgBouncer bouncer;
  struct DropAtEnd {
    std::string admin, database;
    PgBouncer& bouncer;
    ~DropAtEnd() {
      bouncer.Stop();
      test::PostgresExec(admin, "DROP DATABASE IF EXISTS " + database + " WITH (FORCE)", nullptr);
    }
  } dropAtEnd{admin, database, bouncer};
  const int serverPort = std::atoi(admin.substr(admin.rfind(':') + 1).c_str());
  ASSERT_TRUE(bouncer.Start(serverPort, database, &error)) << error;

  StoreOptions options;
  options.preparedStatements = false;
  auto store = AccountStore::Open(bouncer.Url(), &error, options);
  ASSERT_NE(store, nullptr) << error;
  const std::string uid = store->CreateAccount(kNow).value.uid;
  std::atomic<int> done{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 25; ++i) {
        const SignClaim claim{"login", "bouncer-" + std::to_string(t) + "-" + std::to_string(i), kNow + 300};
        done += store->RecordLogin(uid, kNow, &claim).done();
        done += store->CreateAccountAndLogIn(kNow).done();
        done += store->RecordUserInfoRequest(uid).done();
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(done.load(), 8 * 25 * 3) << store->LastError();
  EXPECT_EQ(store->Find(uid)->logins, 200);
}

}  // namespace
}  // namespace dg::accountd
