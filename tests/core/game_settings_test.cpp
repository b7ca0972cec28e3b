/*
 * Loads small settings files and compares the outcome with Settings::Defaults(), a Settings built
 * by hand, or the expected error text. Settings::Load() returns either a value or nothing with a
 * message in the error string. Unknown keys take a third way: loading succeeds and only the log
 * tells of them, so tests that care create a LogCapture before they load. Write() comes from the
 * shared fixture and returns the path that the messages have to repeat. The last test loads no
 * file and instead checks DataFolder() under changed environment variables, which ScopedEnv puts
 * back.
 */
#include "core/game_settings.h"

#include "platform/log/log.h"
#include "platform/drivers/settings/data_folder.h"
#include "support/settings_file_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include <stdlib.h>

namespace dg {
namespace {

namespace fs = std::filesystem;

class SettingsTest : public testing::SettingsFileFixture {};

// Spells the defaults out as literals. The next two tests compare whole files with
// Settings::Defaults(), so a default changed by accident would pass there and is caught only here.
TEST_F(SettingsTest, Defaults) {
  const Settings s = Settings::Defaults();
  EXPECT_EQ(s.account.base_url, "") << "none named: the game serves itself";
  EXPECT_FALSE(s.HasAccountServer());
  EXPECT_EQ(s.account.app_key, "");
  EXPECT_EQ(s.account.secret, "");
  EXPECT_EQ(s.account.ca_bundle, "");
  EXPECT_EQ(s.account.connect_timeout_seconds, 10);
  EXPECT_EQ(s.account.request_timeout_seconds, 30);
  EXPECT_EQ(s.account.max_body_bytes, 1048576);
  EXPECT_EQ(s.account.version, "") << "the program's own";
  EXPECT_EQ(s.network.reachability_host, "") << "the account server itself, no third party";
  EXPECT_EQ(s.network.ping_timeout_seconds, 7);
  EXPECT_EQ(s.ads.region, "US");
  EXPECT_EQ(s.ads.rewarded_placement, "");
  // Pointers let one loop cover the four formats without copying them.
  for (const Settings::SimulatedFormat* f :
       {&s.ads.simulated.rewarded, &s.ads.simulated.interstitial, &s.ads.simulated.banner, &s.ads.simulated.native}) {
    EXPECT_EQ(f->fill_rate, 1.0);
    EXPECT_EQ(f->latency_seconds, 1.0);
  }
  EXPECT_EQ(s.ads.simulated.video_seconds, 15.0);
  EXPECT_TRUE(s.ads.simulated.reward_before_close);
  EXPECT_EQ(s.analytics.channel, "DiamondGrove");
  EXPECT_EQ(s.data.folder, "");
  EXPECT_EQ(s.log.level, "warning");
  EXPECT_EQ(s.log.file, "");
  EXPECT_FALSE(s.game.debug);
}

TEST_F(SettingsTest, EmptyFileGivesTheDefaults) {
  std::string error;
  // A file holding nothing but a comment is valid TOML, so this must load and not be taken for a
  // failure.
  auto s = Settings::Load(Write("# nothing set\n"), &error);
  ASSERT_TRUE(s) << error;
  EXPECT_EQ(*s, Settings::Defaults());
}

TEST_F(SettingsTest, ShippedExampleLoadsCleanlyAndShowsTheDefaults) {
  LogCapture log;
  std::string error;
  auto s = Settings::Load(std::string(DG_SOURCE_DIR) + "/config/example.toml", &error);
  ASSERT_TRUE(s) << error;
  EXPECT_EQ(*s, Settings::Defaults());
  // Equality alone would not find a misspelled key in the example: it would be ignored and the
  // default would stay in place. The log shows it.
  EXPECT_EQ(log.Count("unknown"), 0) << ::testing::PrintToString(log.Lines());
}

// The simulated formats are written in both TOML forms, inline tables and headed sub-tables, which
// must give the same result. Whole numbers such as latency_seconds = 2 are accepted where a
// fraction is allowed.
TEST_F(SettingsTest, FullFileSetsEveryKey) {
  const std::string text = R"(
[account]
base_url = "https://accounts.test:9443/"
app_key = "key-1"
secret = "s3cr3t"
ca_bundle = "/etc/dg/ca.pem"
connect_timeout_seconds = 3
request_timeout_seconds = 12
max_body_bytes = 65536
version = "2.4"

[network]
reachability_host = "ping.test"
ping_timeout_seconds = 2

[ads]
mediation_app_id = "app-id"
mediation_app_key = "app-key"
rewarded_placement = "rv"
interstitial_placement = "iv"
banner_placement = "bn"
native_placement = "nt"
region = "EU"

[ads.simulated]
video_seconds = 2.5
reward_before_close = false
rewarded = { fill_rate = 0.5, latency_seconds = 2 }
interstitial = { fill_rate = 0.25, latency_seconds = 0.5 }

[ads.simulated.banner]
fill_rate = 0
latency_seconds = 3.0

[ads.simulated.native]
fill_rate = 0.75
latency_seconds = 0

[analytics]
app_key = "an-key"
channel = "Test"

[data]
folder = "/var/dg"

[log]
level = "debug"
file = "/var/log/dg.log"
max_bytes = 1048576
kept_files = 5

[game]
debug = true
)";
  LogCapture log;
  std::string error;
  auto loaded = Settings::Load(Write(text), &error);
  ASSERT_TRUE(loaded) << error;
  // An empty log means that no key of the text was treated as unknown.
  EXPECT_TRUE(log.Lines().empty());

  Settings want;
  // Filled by position, so the values follow the order in which the members are declared; the same
  // goes for the other braced lists below. Reordering members means reordering these too.
  want.account = {"https://accounts.test:9443/", "key-1", "s3cr3t", "/etc/dg/ca.pem", 3, 12, 65536, "2.4"};
  want.network = {"ping.test", 2};
  want.ads.mediation_app_id = "app-id";
  want.ads.mediation_app_key = "app-key";
  want.ads.rewarded_placement = "rv";
  want.ads.interstitial_placement = "iv";
  want.ads.banner_placement = "bn";
  want.ads.native_placement = "nt";
  want.ads.region = "EU";
  want.ads.simulated = {{0.5, 2.0}, {0.25, 0.5}, {0.0, 3.0}, {0.75, 0.0}, 2.5, false};
  want.analytics = {"an-key", "Test"};
  want.data.folder = "/var/dg";
  want.log = {"debug", "/var/log/dg.log", 1048576, 5};
  want.game.debug = true;
  EXPECT_EQ(*loaded, want);
}

// Only the nearest fault is named: a stray key by its full dotted name, a stray table by its
// header line. The valid base_url beside them must still be loaded.
TEST_F(SettingsTest, UnknownKeysAndTablesAreReportedAndIgnored) {
  LogCapture log;
  std::string error;
  const std::string path = Write(
      "[account]\n"
      "base_url = \"https://127.0.0.1:9000\"\n"
      "timeout = 5\n"
      "[ads.simulated.video]\n"
      "fill_rate = 1.0\n"
      "[sound]\n"
      "mute = true\n");
  auto s = Settings::Load(path, &error);
  ASSERT_TRUE(s) << error;
  EXPECT_EQ(s->account.base_url, "https://127.0.0.1:9000");
  EXPECT_TRUE(log.Contains("settings file " + path + " line 3: unknown key account.timeout (ignored)"))
      << ::testing::PrintToString(log.Lines());
  EXPECT_TRUE(log.Contains("settings file " + path + " line 4: unknown table ads.simulated.video"));
  EXPECT_TRUE(log.Contains("settings file " + path + " line 6: unknown table sound"));
}

// Holds fragments to look for and not the full message, so the parser's own wording may vary as
// long as line and key are named.
struct MalformedCase {
  const char* text;
  std::vector<std::string> mentions;
};

TEST_F(SettingsTest, MalformedFileNamesTheLineAndTheKey) {
  const std::vector<MalformedCase> cases = {
      {"[ads.simulated]\nvideo_seconds = 15\nreward_before_close = tru\n",
       {"line 3", "key ads.simulated.reward_before_close", "not valid TOML"}},
      {"[account]\nbase_url = \"https://127.0.0.1:8443\n", {"line 2", "key account.base_url"}},
      {"[log\nlevel = \"info\"\n", {"line 1", "not valid TOML"}},
      {"[game]\ndebug = true\ndebug = false\n", {"line 3", "key game.debug"}},
      {"[ads]\n[ads.simulated.rewarded]\nfill_rate = 0.5\nlatency_seconds = = 1\n",
       {"line 4", "key ads.simulated.rewarded.latency_seconds"}},
      // A header made only of brackets names no table for the key below it.
      {"[[\nb\xb4", {"line 2", "not valid TOML"}},
      {"[\nb\xb4\n", {"line 2", "not valid TOML"}},
  };
  for (const MalformedCase& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    const std::string path = Write(c.text);
    EXPECT_FALSE(Settings::Load(path, &error));
    EXPECT_NE(error.find("settings file " + path + " "), std::string::npos) << error;
    for (const std::string& m : c.mentions) EXPECT_NE(error.find(m), std::string::npos) << error;
    // The message must stay on one line even though the quoted input contains line breaks.
    EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
  }
}

struct WrongValueCase {
  const char* text;
  const char* message;  // after "settings file <path> "
};

// Here the text is compared in full, as these messages are written by the settings code. A value
// outside its range is repeated unchanged: 99999999999 does not fit in 32 bits, so the range has
// to be checked before any narrowing. The nan case matters because comparisons with nan are false,
// and a plain "below minimum or above maximum" test would let it through.
TEST_F(SettingsTest, WrongTypeOrRangeNamesTheKeyAndWhatWasExpected) {
  const std::vector<WrongValueCase> cases = {
      {"[account]\nconnect_timeout_seconds = \"10\"\n",
       "line 2: account.connect_timeout_seconds must be an integer, found a string"},
      {"[account]\nrequest_timeout_seconds = 2.5\n",
       "line 2: account.request_timeout_seconds must be an integer, found a number with a fraction"},
      {"[account]\nmax_body_bytes = 0\n", "line 2: account.max_body_bytes must be between 1 and 1073741824, found 0"},
      {"[account]\nbase_url = \"http://127.0.0.1:8443\"\n",
       "line 2: account.base_url must be an https:// address, found \"http://127.0.0.1:8443\""},
      {"[network]\nping_timeout_seconds = 99999999999\n",
       "line 2: network.ping_timeout_seconds must be between 1 and 600, found 99999999999"},
      {"[ads]\nregion = 3\n", "line 2: ads.region must be a string, found an integer"},
      {"[ads.simulated]\nreward_before_close = \"yes\"\n",
       "line 2: ads.simulated.reward_before_close must be true or false, found a string"},
      {"[ads.simulated.banner]\nfill_rate = 1.5\n",
       "line 2: ads.simulated.banner.fill_rate must be between 0 and 1, found 1.5"},
      {"[ads.simulated.native]\nlatency_seconds = nan\n",
       "line 2: ads.simulated.native.latency_seconds must be between 0 and 600, found nan"},
      {"[ads.simulated]\nvideo_seconds = [15]\n",
       "line 2: ads.simulated.video_seconds must be a number, found an array"},
      {"ads = \"none\"\n", "line 1: ads must be a table, found a string"},
      {"[[account]]\nbase_url = \"https://a\"\n", "line 1: account must be a table, found an array"},
      {"[log]\nlevel = \"verbose\"\n",
       "line 2: log.level must be one of \"debug\", \"info\", \"warning\", \"error\", found \"verbose\""},
      {"[game.debug]\non = true\n", "line 1: game.debug must be true or false, found a table"},
      {"[log]\nmax_bytes = 100\n", "line 2: log.max_bytes must be between 4096 and 1099511627776, found 100"},
      {"[log]\nkept_files = -1\n", "line 2: log.kept_files must be between 0 and 100, found -1"},
  };
  for (const WrongValueCase& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    const std::string path = Write(c.text);
    EXPECT_FALSE(Settings::Load(path, &error));
    EXPECT_EQ(error, "settings file " + path + " " + c.message);
  }
}

// Loading does not stop at the first wrong value. The faults come in file order, joined by a line
// break, and each part carries the path again so that it can be read alone.
TEST_F(SettingsTest, EveryFaultIsListed) {
  std::string error;
  const std::string path = Write("[account]\nconnect_timeout_seconds = \"x\"\n[game]\ndebug = 1\n");
  EXPECT_FALSE(Settings::Load(path, &error));
  EXPECT_EQ(error, "settings file " + path +
                       " line 2: account.connect_timeout_seconds must be an integer, found a string\n" +
                       "settings file " + path + " line 4: game.debug must be true or false, found an integer");
}

// The reasons are the system's usual texts for a missing file and for a folder. A folder can often
// be opened like a file and fails only when read, so it is tried on its own, with and without a
// trailing slash.
TEST_F(SettingsTest, MissingFileOrAFolderIsAnErrorNamingThePath) {
  fs::create_directory(folder_ / "a-folder");
  const std::pair<std::string, std::string> cases[] = {
      {(folder_ / "absent.toml").string(), "No such file or directory"},
      {(folder_ / "a-folder").string(), "Is a directory"},
      {(folder_ / "a-folder/").string(), "Is a directory"},
  };
  for (const auto& [path, reason] : cases) {
    SCOPED_TRACE(path);
    std::string error;
    EXPECT_FALSE(Settings::Load(path, &error));
    EXPECT_EQ(error, "cannot read settings file " + path + ": " + reason);
  }
}

// Sets an environment variable for the life of the object.
class ScopedEnv {
 public:
  // A null value removes the variable, which differs from setting it to an empty text. The old
  // value is copied before the change, because the pointer from getenv may not survive setenv.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  // Restores the earlier state in full: a variable that did not exist before is removed again and
  // not left empty.
  ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

 private:
  // Only the pointer is kept, so the name must outlive the object; the string literals used below
  // do.
  const char* name_;
  // Empty means that the variable was not set, which an empty string could not express.
  std::optional<std::string> old_;
};

TEST(SettingsDataFolder, ResolvesTheFolderSettingOrThePlatformDefault) {
  struct Case {
    const char* folder;
    const char* home;
    const char* xdg;
    std::string want;
  };
  // A folder setting wins over the environment, with a leading ~ replaced by HOME. Without one,
  // XDG_DATA_HOME counts only if it is an absolute path; empty or relative values fall back to
  // .local/share under HOME. With neither variable the result is a folder relative to the working
  // directory.
  const std::vector<Case> cases = {
      {"", "/home/p", nullptr, "/home/p/.local/share/diamondgrove"},
      {"", "/home/p", "", "/home/p/.local/share/diamondgrove"},
      {"", "/home/p", "/data/xdg", "/data/xdg/diamondgrove"},
      {"", "/home/p", "relative/xdg", "/home/p/.local/share/diamondgrove"},
      {"/srv/dg", "/home/p", "/data/xdg", "/srv/dg"},
      {"~/games/dg", "/home/p", nullptr, "/home/p/games/dg"},
      {"~", "/home/p", nullptr, "/home/p"},
      {"save", "/home/p", nullptr, "save"},
      {"", nullptr, nullptr, "diamondgrove-data"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("folder \"") + c.folder + "\"");
    // Both variables are set in each pass, also when the case wants them absent, so the result
    // does not depend on the machine running the test. They are restored at the end of the pass,
    // after DataFolder() has read them.
    ScopedEnv home("HOME", c.home);
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    Settings s;
    s.data.folder = c.folder;
    EXPECT_EQ(s.DataFolder(), c.want);
  }
}

}  // namespace
}  // namespace dg
