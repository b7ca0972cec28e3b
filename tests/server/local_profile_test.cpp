// The local profile and the account server a program runs inside itself: made on first
// use, kept after, never replaced when it holds part of a player's accounts, its
// certificates renewed before they run out; the server reached over HTTPS trusting only
// the profile's authority. Only 127.0.0.1 is used.
#include "local_profile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "embedded_account_server.h"
#include "platform/drivers/net/curl_http_client.h"
#include "platform/drivers/net/test_pki.h"
#include "server_settings.h"

namespace dg::accountd {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string Read(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

unsigned Mode(const fs::path& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_mode & 0777;
}

class LocalProfileTest : public ::testing::Test {
 protected:
  const fs::path root_ = test::MakeTempFolder("dg-local-profile");
  const fs::path folder_ = root_ / "data" / "server";
};

TEST_F(LocalProfileTest, TheFirstOpenMakesAWholeProfileReadableByItsOwnerAndTheNextKeepsIt) {
  LocalProfile profile;
  std::string error;
  ASSERT_TRUE(OpenLocalProfile(folder_.string(), profile, &error)) << error;
  EXPECT_EQ(profile.settingsPath, (folder_ / "accountd.toml").string());
  EXPECT_EQ(profile.caPath, (folder_ / "ca.pem").string());
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder_)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"accountd.toml", "ca.pem", "server.key", "server.pem"}))
      << "the authority's key is not kept";
  EXPECT_EQ(Mode(folder_), 0700u);
  EXPECT_EQ(Mode(folder_ / "server.key"), 0600u);
  EXPECT_EQ(Mode(folder_ / "accountd.toml"), 0600u);
  for (const auto& entry : fs::directory_iterator(root_ / "data")) {
    EXPECT_EQ(entry.path(), folder_) << "nothing is left beside the profile";
  }

  const auto settings = LoadServerSettings(profile.settingsPath, &error);
  ASSERT_TRUE(settings) << error;
  EXPECT_EQ(settings->address, "127.0.0.1");
  EXPECT_EQ(settings->port, 0);
  EXPECT_EQ(settings->appKey.size(), 14u);
  EXPECT_NE(settings->appKey[0], '0');
  EXPECT_EQ(settings->appKey.find_first_not_of("0123456789"), std::string::npos);
  EXPECT_EQ(settings->secret.size(), 32u);

  const std::string before = Read(folder_ / "accountd.toml") + Read(folder_ / "server.pem");
  LocalProfile again;
  ASSERT_TRUE(OpenLocalProfile(folder_.string(), again, &error)) << error;
  EXPECT_EQ(Read(folder_ / "accountd.toml") + Read(folder_ / "server.pem"), before);

  // Another profile has other credentials.
  LocalProfile other;
  ASSERT_TRUE(OpenLocalProfile((root_ / "other").string(), other, &error)) << error;
  EXPECT_NE(Read(root_ / "other" / "accountd.toml"), Read(folder_ / "accountd.toml"));
}

TEST_F(LocalProfileTest, AFolderHoldingPartOfAProfileIsLeftAsItIs) {
  fs::create_directories(folder_);
  std::ofstream(folder_ / "accountd.sqlite") << "the player's accounts";
  LocalProfile profile;
  std::string error;
  EXPECT_FALSE(OpenLocalProfile(folder_.string(), profile, &error));
  EXPECT_NE(error.find("holds no accountd.toml"), std::string::npos) << error;
  EXPECT_EQ(Read(folder_ / "accountd.sqlite"), "the player's accounts");
  EXPECT_FALSE(fs::exists(folder_ / "ca.pem"));
}

// Certificates that run out soon, or that no longer belong together (a crash part-way
// through a renewal, a file replaced), are made afresh; the credentials and the accounts stay.
TEST_F(LocalProfileTest, CertificatesAreRenewedWhenTheyRunOutOrNoLongerMatch) {
  LocalProfile profile;
  std::string error;
  ASSERT_TRUE(OpenLocalProfile(folder_.string(), profile, &error)) << error;
  const std::string credentials = Read(folder_ / "accountd.toml");
  std::string certificate = Read(folder_ / "server.pem");

  // Valid for ten years: asking for eleven years left renews them.
  ASSERT_TRUE(OpenLocalProfile(folder_.string(), profile, &error, std::chrono::hours(24 * 365 * 11))) << error;
  EXPECT_NE(Read(folder_ / "server.pem"), certificate);
  certificate = Read(folder_ / "server.pem");

  fs::copy_file(test::SharedTestPki().caCert, folder_ / "ca.pem", fs::copy_options::overwrite_existing);
  ASSERT_TRUE(OpenLocalProfile(folder_.string(), profile, &error)) << error;
  EXPECT_NE(Read(folder_ / "server.pem"), certificate);
  EXPECT_NE(Read(folder_ / "ca.pem"), Read(test::SharedTestPki().caCert));
  EXPECT_EQ(Read(folder_ / "accountd.toml"), credentials);
}

TEST(RandomText, DrawsOnlyFromTheAlphabetAndDiffersEachTime) {
  const std::string a = RandomText("ab", 64);
  EXPECT_EQ(a.size(), 64u);
  EXPECT_EQ(a.find_first_not_of("ab"), std::string::npos);
  EXPECT_NE(a.find('a'), std::string::npos);
  EXPECT_NE(a.find('b'), std::string::npos);
  EXPECT_NE(RandomText("0123456789abcdef", 32), RandomText("0123456789abcdef", 32));
  EXPECT_EQ(RandomText("", 4), "");
}

// The server a program runs inside itself answers over HTTPS on 127.0.0.1 to a client that
// trusts the profile's authority alone, and is gone once stopped.
TEST_F(LocalProfileTest, TheEmbeddedServerAnswersOverVerifiedHttpsUntilStopped) {
  EmbeddedAccountServer server;
  std::string error;
  ASSERT_TRUE(server.Start(folder_.string(), &error)) << error;
  const std::string url = server.baseUrl() + "/healthz";
  EXPECT_EQ(url.rfind("https://127.0.0.1:", 0), 0u) << url;
  EXPECT_EQ(server.caBundle(), (folder_ / "ca.pem").string());
  EXPECT_EQ(server.appKey().size(), 14u);
  EXPECT_EQ(server.secret().size(), 32u);

  HttpClientSettings trust;
  trust.caBundlePath = server.caBundle();
  CurlHttpClient http(trust);
  auto answer = http.Start(HttpRequest::Get(url));
  ASSERT_TRUE(answer->WaitFor(20s));
  EXPECT_TRUE(answer->result().TransportOk()) << answer->result().errorText;
  EXPECT_EQ(answer->result().status, 200);
  EXPECT_TRUE(fs::exists(folder_ / "accountd.sqlite"));

  server.Stop();
  EXPECT_EQ(server.baseUrl(), "");
  auto after = http.Start(HttpRequest::Get(url));
  ASSERT_TRUE(after->WaitFor(20s));
  EXPECT_EQ(after->result().error, HttpTransportError::ConnectionFailed);

  // Started again on the same folder: the same credentials.
  EmbeddedAccountServer again;
  ASSERT_TRUE(again.Start(folder_.string(), &error)) << error;
  const auto settings = LoadServerSettings((folder_ / "accountd.toml").string(), &error);
  ASSERT_TRUE(settings);
  EXPECT_EQ(again.secret(), settings->secret);
}

TEST_F(LocalProfileTest, AServerThatCannotStartSaysWhyAndLeavesNothingRunning) {
  fs::create_directories(folder_);  // a folder without a profile in it
  EmbeddedAccountServer server;
  std::string error;
  EXPECT_FALSE(server.Start(folder_.string(), &error));
  EXPECT_NE(error.find("not a whole local server profile"), std::string::npos) << error;
  EXPECT_EQ(server.baseUrl(), "");
}

}  // namespace
}  // namespace dg::accountd
