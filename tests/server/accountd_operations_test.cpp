// The server as an operator runs it: secrets from a file, the environment or systemd's
// credentials; signals (SIGHUP re-reads the settings, the others do no harm); log lines as
// JSON on standard output; a damaged SQLite file refused at start.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "account/request_signer.h"
#include "accountd_program.h"
#include "platform/drivers/net/test_pki.h"
#include "server_settings.h"
#include "test_databases.h"
#include "tls_client.h"

namespace dg::accountd {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::json;

// Sets an environment variable for the test's lifetime (each test runs as a process of its own).
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const std::string& value) : name_(name) { setenv(name, value.c_str(), 1); }
  ~ScopedEnvironment() { unsetenv(name_); }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  const char* name_;
};

void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

constexpr const char* kBase = "port = 1\ncert = \"c\"\ndatabase = \"d\"\napp_key = \"a\"\n";

TEST(AccountdSecrets, TheSecretAndKeyComeFromAFileTheEnvironmentOrTheCredentials) {
  const std::string folder = test::MakeTempFolder("dg-accountd-secrets");
  const std::string credentials = folder + "/credentials";
  std::filesystem::create_directories(credentials);
  WriteFile(folder + "/secret.txt", "from-a-file\n");
  WriteFile(credentials + "/accountd-secret", "from-credentials\n");
  struct Case {
    std::string name;
    std::string settings;
    std::optional<std::string> environment;  // DG_ACCOUNTD_SECRET
    bool credentialsFolder;                  // $CREDENTIALS_DIRECTORY set
    std::string secret;                      // "" when the settings are refused
    std::string keyPath;
    std::string complaint;  // part of the error when refused
  };
  const Case cases[] = {
      {"in the settings", "key = \"k\"\nsecret = \"inline\"\n", "from-env", true, "inline", folder + "/k", ""},
      {"a file beside them", "key = \"k\"\nsecret_file = \"secret.txt\"\n", "from-env", true, "from-a-file",
       folder + "/k", ""},
      {"the environment", "key = \"k\"\n", "from-env", true, "from-env", folder + "/k", ""},
      {"systemd's credentials, key and secret", "", std::nullopt, true, "from-credentials", credentials + "/tls-key",
       ""},
      {"both forms at once", "key = \"k\"\nsecret = \"s\"\nsecret_file = \"secret.txt\"\n", std::nullopt, false, "", "",
       "give one of secret and secret_file"},
      {"a file that is not there", "key = \"k\"\nsecret_file = \"nope.txt\"\n", std::nullopt, false, "", "",
       "cannot read the secret in " + folder + "/nope.txt"},
      {"nowhere", "key = \"k\"\n", std::nullopt, false, "", "", "secret is missing"},
      {"an old key without its secret", "key = \"k\"\nsecret = \"s\"\nprevious_app_key = \"old\"\n", std::nullopt,
       false, "", "", "previous_app_key needs its previous_secret"},
  };
  for (const Case& c : cases) {
    WriteFile(folder + "/accountd.toml", std::string(kBase) + c.settings);
    std::optional<ScopedEnvironment> environment;
    if (c.environment) environment.emplace("DG_ACCOUNTD_SECRET", *c.environment);
    std::optional<ScopedEnvironment> folderVariable;
    if (c.credentialsFolder) folderVariable.emplace("CREDENTIALS_DIRECTORY", credentials);
    std::string error;
    const auto settings = LoadServerSettings(folder + "/accountd.toml", &error);
    if (c.secret.empty()) {
      EXPECT_FALSE(settings.has_value()) << c.name;
      EXPECT_NE(error.find(c.complaint), std::string::npos) << c.name << ": " << error;
      continue;
    }
    ASSERT_TRUE(settings.has_value()) << c.name << ": " << error;
    EXPECT_EQ(settings->secret, c.secret) << c.name;
    EXPECT_EQ(settings->keyPath, c.keyPath) << c.name;
  }
}

// A signed GET over a connection of its own; the envelope (null when there was none).
Json SignedAnswer(int port, const std::string& path, const std::string& appKey, const std::string& secret, int serial,
                  const std::string& uid = "") {
  SigningKeys keys;
  if (!uid.empty()) keys.userId = uid;
  keys.appKey = appKey;
  keys.appSecret = secret;
  keys.version = "1.0.0";
  const RequestParams extra = {{"unique_id", std::to_string(serial)}};
  test::TlsClient client(test::SharedTestPki().caCert);
  if (!client.Connect(port) || !client.Handshake()) return nullptr;
  const std::string target = path + "?" + BuildRequestData(keys, &extra, false).value();
  if (!client.Send("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n")) return nullptr;
  const auto answer = client.Read();
  if (!answer) return nullptr;
  return Json::parse(answer->body, nullptr, false);
}

// A signed GET over a connection of its own; the envelope's code, or -1.
int SignedGet(int port, const std::string& path, const std::string& appKey, const std::string& secret, int serial) {
  const Json answer = SignedAnswer(port, path, appKey, secret, serial);
  return answer.is_object() ? answer.value("code", -1) : -1;
}

// Whether the handshake with the server on `port` checks out against the test CA.
bool Trusted(int port) {
  test::TlsClient client(test::SharedTestPki().caCert);
  return client.Connect(port) && client.Handshake();
}

// Stops the child however the test ends.
struct ChildGuard {
  pid_t pid = -1;
  ~ChildGuard() {
    if (pid > 0 && kill(pid, 0) == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
};

// An app key rotation and a certificate renewal on a serving instance, without a restart:
// SIGHUP re-reads the settings and the log says so; during the rotation the old and the new
// key are both accepted. Signals that mean nothing to the server (and a SIGPIPE, as from a
// closed standard output) leave it serving.
TEST(AccountdSignals, SighupReloadsTheSettingsAndOtherSignalsLeaveTheServerServing) {
  ASSERT_TRUE(test::SharedTestPki().ok);
  const auto& pki = test::SharedTestPki();
  const std::string folder = test::MakeTempFolder("dg-accountd-reload");
  const std::string log = folder + "/accountd.log";
  auto settingsWith = [&](const std::string& cert, const std::string& key, const std::string& apps) {
    std::ofstream file(folder + "/accountd.toml");
    file << "port = 0\ncert = \"" << cert << "\"\nkey = \"" << key << "\"\ndatabase = \"accounts.sqlite\"\n"
         << "log_file = \"accountd.log\"\n"
         << apps;
  };
  // A certificate the clients do not trust (it is about to be renewed).
  settingsWith(pki.folder + "/other-ca.pem", pki.folder + "/other-ca.key",
               "app_key = \"11111111111111\"\nsecret = \"old-secret\"\n");
  ChildGuard child;
  const int port = test::StartServerProgram(folder + "/accountd.toml", log, &child.pid, folder + "/terminal.txt");
  ASSERT_GT(port, 0) << "the server never said it was serving";
  EXPECT_FALSE(Trusted(port));

  for (const int signal : {SIGPIPE, SIGUSR1, SIGUSR2}) {
    kill(child.pid, signal);
    int status = 0;
    ASSERT_EQ(waitpid(child.pid, &status, WNOHANG), 0) << "signal " << signal << " ended the server: " << status;
  }
  ASSERT_TRUE(test::WaitForText(log, "SIGUSR2 means nothing to this server; ignored"))
      << test::FileText(log) << test::FileText(folder + "/terminal.txt");
  ASSERT_EQ(waitpid(child.pid, nullptr, WNOHANG), 0) << "a signal ended the server";

  int serial = 0;
  // The renewed certificate and a new key, the old one still accepted.
  settingsWith(pki.serverCert, pki.serverKey,
               "app_key = \"22222222222222\"\nsecret = \"new-secret\"\n"
               "previous_app_key = \"11111111111111\"\nprevious_secret = \"old-secret\"\n");
  kill(child.pid, SIGHUP);
  ASSERT_TRUE(test::WaitForText(log, "settings reloaded from " + folder + "/accountd.toml"));
  EXPECT_TRUE(Trusted(port));
  EXPECT_EQ(SignedGet(port, "/api_v2/auth/register", "22222222222222", "new-secret", serial++), 0);
  EXPECT_EQ(SignedGet(port, "/api_v2/auth/register", "11111111111111", "old-secret", serial++), 0);
  EXPECT_EQ(SignedGet(port, "/api_v2/auth/register", "11111111111111", "new-secret", serial++), 1003);

  // Settings that do not read leave the ones in use.
  WriteFile(folder + "/accountd.toml", "port = \"not a port\"\n");
  kill(child.pid, SIGHUP);
  ASSERT_TRUE(test::WaitForText(log, "reload refused, the settings in use stay"));
  EXPECT_EQ(SignedGet(port, "/api_v2/auth/register", "11111111111111", "old-secret", serial++), 0);

  // The rotation is over: the old key is refused.
  settingsWith(pki.serverCert, pki.serverKey, "app_key = \"22222222222222\"\nsecret = \"new-secret\"\n");
  kill(child.pid, SIGHUP);
  ASSERT_TRUE(test::WaitForText(log, "app keys (1)"));
  EXPECT_EQ(SignedGet(port, "/api_v2/auth/register", "11111111111111", "old-secret", serial++), 1002);
  EXPECT_EQ(SignedGet(port, "/api_v2/auth/register", "22222222222222", "new-secret", serial++), 0);

  kill(child.pid, SIGTERM);
  int status = 0;
  waitpid(child.pid, &status, 0);
  child.pid = -1;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  EXPECT_EQ(test::FileText(log).find("old-secret"), std::string::npos);
}

// In a container: no log file, every line a JSON object on standard output.
TEST(AccountdSignals, LogLinesCanBeJsonOnStandardOutputAlone) {
  ASSERT_TRUE(test::SharedTestPki().ok);
  const std::string folder = test::MakeTempFolder("dg-accountd-json");
  const std::string settings =
      test::WriteServerSettings(folder, 0, "log_file = \"-\"\nlog_format = \"json\"\nlog_level = \"info\"\n");
  const std::string output = folder + "/output.txt";
  ChildGuard child;
  const int port = test::StartServerProgram(settings, output, &child.pid, output);
  ASSERT_GT(port, 0) << "the server never said it was serving: " << test::FileText(output);
  ASSERT_EQ(SignedGet(port, "/api_v2/auth/register", test::kTestAppKey, test::kTestSecret, 1), 0);
  kill(child.pid, SIGTERM);
  waitpid(child.pid, nullptr, 0);
  child.pid = -1;

  EXPECT_FALSE(std::filesystem::exists(folder + "/-"));
  EXPECT_FALSE(std::filesystem::exists(folder + "/accountd.log"));
  std::istringstream lines(test::FileText(output));
  int parsed = 0;
  bool registered = false;
  for (std::string line; std::getline(lines, line);) {
    const Json object = Json::parse(line, nullptr, false);
    ASSERT_TRUE(object.is_object()) << line;
    EXPECT_TRUE(object.contains("time") && object.contains("level") && object.contains("msg")) << line;
    registered = registered || object.value("msg", "").find("/api_v2/auth/register ok") != std::string::npos;
    ++parsed;
  }
  EXPECT_GE(parsed, 3);
  EXPECT_TRUE(registered);
}

// A damaged SQLite file stops the server at start with a message that says so; nothing is
// served from it.
TEST(AccountdSqlite, ADamagedDatabaseStopsTheStartWithAClearMessage) {
  ASSERT_TRUE(test::SharedTestPki().ok);
  const std::string folder = test::MakeTempFolder("dg-accountd-damaged");
  const std::string database = folder + "/accounts.sqlite";
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(database.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE filler (id INTEGER PRIMARY KEY, text TEXT);"
                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)"
                           " INSERT INTO filler SELECT i, printf('%0200d', i) FROM n;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  }
  // A few pages in the middle of the file overwritten, as a failing disk would.
  {
    std::fstream file(database, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(20 * 4096 + 100);
    const std::string garbage(3 * 4096, '\x5a');
    file.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
  }
  const std::string settings = test::WriteServerSettings(folder, 0, "log_file = \"accountd.log\"\n");
  const std::string terminal = folder + "/terminal.txt";
  ChildGuard child;
  child.pid = test::SpawnServerProgram(settings, terminal);
  ASSERT_GT(child.pid, 0);
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  pid_t ended = 0;
  while ((ended = waitpid(child.pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(10ms);
  }
  ASSERT_EQ(ended, child.pid) << "the server went on serving a damaged file";
  child.pid = -1;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "status " << status;
  EXPECT_NE(test::FileText(terminal).find("database " + database + " is damaged"), std::string::npos)
      << test::FileText(terminal);
}

// The real executable with every log line on its standard output, read through a pipe: a
// pipe is not a file, so a limit on the files the server may write leaves its log whole.
class PipedServer {
 public:
  explicit PipedServer(const std::string& settingsPath) {
    int ends[2] = {-1, -1};
    if (pipe2(ends, O_CLOEXEC) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(ends[1], STDOUT_FILENO);
      dup2(ends[1], STDERR_FILENO);
      execl(DG_ACCOUNTD_PATH, DG_ACCOUNTD_PATH, "--settings", settingsPath.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(ends[1]);
    reader_ = std::thread([this, fd = ends[0]] {
      char buffer[4096];
      for (;;) {
        const ssize_t got = read(fd, buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        std::lock_guard lock(mutex_);
        output_.append(buffer, static_cast<size_t>(got));
        grew_.notify_all();
      }
      close(fd);
      std::lock_guard lock(mutex_);
      ended_ = true;
      grew_.notify_all();
    });
  }
  ~PipedServer() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (reader_.joinable()) reader_.join();
  }
  PipedServer(const PipedServer&) = delete;
  PipedServer& operator=(const PipedServer&) = delete;

  pid_t pid() const { return pid_; }
  // Waits (twenty seconds at most) until the output holds `text`; false if it never did.
  bool WaitFor(const std::string& text) {
    std::unique_lock lock(mutex_);
    grew_.wait_for(lock, 20s, [&] { return ended_ || output_.find(text) != std::string::npos; });
    return output_.find(text) != std::string::npos;
  }
  // The port it serves on, once it says (0: it never did).
  int Port() {
    const std::string serving = "serving https://127.0.0.1:";
    if (!WaitFor(serving)) return 0;
    std::lock_guard lock(mutex_);
    return std::atoi(output_.c_str() + output_.find(serving) + serving.size());
  }
  std::string Output() {
    std::lock_guard lock(mutex_);
    return output_;
  }
  // SIGTERM, and the way it ended.
  int Stop() {
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
  }

 private:
  pid_t pid_ = -1;
  std::thread reader_;
  std::mutex mutex_;
  std::condition_variable grew_;
  std::string output_;
  bool ended_ = false;
};

// The disk fills while the server runs, as the server sees it: the size its files may grow
// to is set to nothing (a limit that holds for root too, as a full disk does, where file
// permissions would not). Every write answers 1500 and the log says why; the server lives on
// (a WAL index mapped from a file, or the limit's signal, would have ended it); once the file
// can grow again writes succeed, without a restart, and the file holds exactly the accounts
// whose registration was answered.
TEST(AccountdSqlite, WritesTheFileRefusesAnswer1500AndSucceedAgainWithoutARestart) {
  ASSERT_TRUE(test::SharedTestPki().ok);
  const std::string folder = test::MakeTempFolder("dg-accountd-full");
  const std::string database = folder + "/accounts.sqlite";
  const std::string settings =
      test::WriteServerSettings(folder, 0, "log_file = \"-\"\nlog_level = \"info\"\nregister_burst = 1000\n");
  PipedServer server(settings);
  const int port = server.Port();
  ASSERT_GT(port, 0) << "the server never said it was serving: " << server.Output();
  int serial = 0;
  auto registration = [&] {
    return SignedGet(port, "/api_v2/auth/register", test::kTestAppKey, test::kTestSecret, serial++);
  };
  for (int i = 0; i < 3; ++i) ASSERT_EQ(registration(), 0) << server.Output();

  // The WAL index is in the server's memory, and no other process can reach the file.
  EXPECT_FALSE(std::filesystem::exists(database + "-shm"));
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(database.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "SELECT count(*) FROM accounts", nullptr, nullptr, nullptr), SQLITE_BUSY);
    sqlite3_close(db);
  }
  {
    // A second server started on the same file stops, saying why.
    const std::string other = folder + "/other";
    std::filesystem::create_directories(other);
    const std::string terminal = other + "/terminal.txt";
    const pid_t second = test::SpawnServerProgram(
        test::WriteServerSettings(other, 0, "log_file = \"accountd.log\"\n", database), terminal);
    ASSERT_GT(second, 0);
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    pid_t ended = 0;
    while ((ended = waitpid(second, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(10ms);
    }
    if (ended != second) kill(second, SIGKILL);
    ASSERT_EQ(ended, second) << "a second server went on serving the file the first one holds";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "status " << status;
    EXPECT_NE(test::FileText(terminal).find("database " + database + " is held by another process"), std::string::npos)
        << test::FileText(terminal);
  }

  rlimit usual{};
  ASSERT_EQ(prlimit(server.pid(), RLIMIT_FSIZE, nullptr, &usual), 0);
  const rlimit full{0, usual.rlim_max};
  ASSERT_EQ(prlimit(server.pid(), RLIMIT_FSIZE, &full, nullptr), 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(registration(), 1500) << server.Output();
  EXPECT_TRUE(server.WaitFor(
      "/api_v2/auth/register refused 1500 (server error) uid=- database: disk I/O error (a write to the file failed"))
      << server.Output();
  ASSERT_EQ(waitpid(server.pid(), nullptr, WNOHANG), 0) << server.Output();

  ASSERT_EQ(prlimit(server.pid(), RLIMIT_FSIZE, &usual, nullptr), 0);
  EXPECT_EQ(registration(), 0) << server.Output();
  EXPECT_EQ(registration(), 0) << server.Output();
  const int status = server.Stop();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << "\n" << server.Output();
  EXPECT_EQ(test::DatabaseValue(test::Engine::Sqlite, database, "SELECT count(*) FROM accounts"), "5");
}

// What `admin COMMAND` prints and how it ends.
struct AdminRun {
  int code = -1;
  std::string out;
  std::string err;
};
AdminRun RunAdminCommand(const std::string& folder, const std::string& settings, const std::string& command) {
  const std::string out = folder + "/admin-out.txt";
  const std::string err = folder + "/admin-err.txt";
  const int status = std::system(
      (std::string(DG_ACCOUNTD_PATH) + " admin --settings " + settings + " " + command + " >" + out + " 2>" + err)
          .c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, test::FileText(out), test::FileText(err)};
}

// The server holds its SQLite file alone, and an operator's commands still work while it
// serves: they reach the server through a socket beside the database that only its user may
// open. A server killed leaves its socket behind: the commands then find no one behind it and
// use the file, and the next server replaces the socket.
TEST(AccountdSqlite, AdminCommandsReachTheServerThatHoldsTheFileAndTheFileWhenNoneDoes) {
  ASSERT_TRUE(test::SharedTestPki().ok);
  const std::string folder = test::MakeTempFolder("dg-accountd-admin");
  const std::string database = folder + "/accounts.sqlite";
  const std::string socket = database + ".admin";
  const std::string log = folder + "/accountd.log";
  const std::string settings =
      test::WriteServerSettings(folder, 0, "log_file = \"accountd.log\"\nlog_level = \"info\"\n");
  ChildGuard child;
  int port = test::StartServerProgram(settings, log, &child.pid);
  ASSERT_GT(port, 0) << "the server never said it was serving";
  const Json registered = SignedAnswer(port, "/api_v2/auth/register", test::kTestAppKey, test::kTestSecret, 0);
  ASSERT_EQ(registered.value("code", -1), 0) << registered.dump();
  const std::string uid = registered["data"]["uid"].get<std::string>();
  struct stat there {};
  ASSERT_EQ(lstat(socket.c_str(), &there), 0);
  EXPECT_TRUE(S_ISSOCK(there.st_mode));
  EXPECT_EQ(there.st_mode & 0777, 0600u);
  if (geteuid() == 0) {
    // Another user, even one who may reach the folder, cannot open it.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                             std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                                             std::filesystem::perms::others_exec);
    const pid_t other = fork();
    if (other == 0) {
      if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
      const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", socket.c_str());
      const bool opened = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
      _exit(opened ? 0 : errno == EACCES ? 3 : 4);
    }
    int status = 0;
    waitpid(other, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << "status " << status;
  }

  struct Case {
    std::string command;
    int code;
    std::string out;  // part of standard output
    std::string err;  // part of standard error
  };
  const Case whileServing[] = {
      {"show " + uid, 0, "uid=" + uid + " black_listed=0", ""},
      {"blacklist add " + uid, 0, "uid " + uid + " black-listed", ""},
      {"show " + uid, 0, "black_listed=1", ""},
      {"force-version 2.0.0 https://localhost/update", 0, "force version 2.0.0 (https://localhost/update)", ""},
      {"show ffffffffffffffff", 1, "", "no account with uid ffffffffffffffff"},
  };
  for (const Case& c : whileServing) {
    const AdminRun run = RunAdminCommand(folder, settings, c.command);
    EXPECT_EQ(run.code, c.code) << c.command << ": " << run.err;
    EXPECT_NE(run.out.find(c.out), std::string::npos) << c.command << ": " << run.out;
    EXPECT_NE(run.err.find(c.err), std::string::npos) << c.command << ": " << run.err;
  }
  EXPECT_EQ(SignedAnswer(port, "/api_v2/auth/login", test::kTestAppKey, test::kTestSecret, 1, uid)["data"].value(
                "has_black_list", false),
            true);
  EXPECT_TRUE(test::WaitForText(log, "admin command (uid " + std::to_string(geteuid()) + "): blacklist add " + uid))
      << test::FileText(log);

  // Killed: the socket stays, with no one behind it.
  kill(child.pid, SIGKILL);
  waitpid(child.pid, nullptr, 0);
  child.pid = -1;
  ASSERT_TRUE(std::filesystem::exists(socket));
  AdminRun run = RunAdminCommand(folder, settings, "blacklist remove " + uid);
  EXPECT_EQ(run.code, 0) << run.err;
  run = RunAdminCommand(folder, settings, "show " + uid);
  EXPECT_NE(run.out.find("black_listed=0 logins=1 "), std::string::npos) << run.out << run.err;

  // A log of its own, so that the new server's first line is not mistaken for the old one's.
  test::WriteServerSettings(folder, 0, "log_file = \"accountd-again.log\"\n");
  port = test::StartServerProgram(settings, folder + "/accountd-again.log", &child.pid);
  ASSERT_GT(port, 0) << "the server did not start over the socket left behind";
  run = RunAdminCommand(folder, settings, "switch cash-out off");
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(SignedAnswer(port, "/api_v2/auth/login", test::kTestAppKey, test::kTestSecret, 2)["data"].value(
                "has_not_global_draw", false),
            true);
  kill(child.pid, SIGTERM);
  int status = 0;
  waitpid(child.pid, &status, 0);
  child.pid = -1;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  EXPECT_FALSE(std::filesystem::exists(socket));
}

}  // namespace
}  // namespace dg::accountd
