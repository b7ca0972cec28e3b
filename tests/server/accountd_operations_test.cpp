// The server as an operator runs it: secrets from a file, the environment or systemd's
// credentials; signals (SIGHUP re-reads the settings, the others do no harm); log lines as
// JSON on standard output; a damaged SQLite file refused at start.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "account/request_signer.h"
#include "accountd_program.h"
#include "platform/drivers/net/test_pki.h"
#include "server_settings.h"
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

// A signed GET over a connection of its own; the envelope's code, or -1.
int SignedGet(int port, const std::string& path, const std::string& appKey, const std::string& secret, int serial) {
  SigningKeys keys;
  keys.appKey = appKey;
  keys.appSecret = secret;
  keys.version = "1.0.0";
  const RequestParams extra = {{"unique_id", std::to_string(serial)}};
  test::TlsClient client(test::SharedTestPki().caCert);
  if (!client.Connect(port) || !client.Handshake()) return -1;
  const std::string target = path + "?" + BuildRequestData(keys, &extra, false).value();
  if (!client.Send("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n")) return -1;
  const auto answer = client.Read();
  if (!answer) return -1;
  return Json::parse(answer->body, nullptr, false).value("code", -1);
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

}  // namespace
}  // namespace dg::accountd
