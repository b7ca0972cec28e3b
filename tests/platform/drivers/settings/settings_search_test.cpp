// Where the program looks for its settings and keeps its log, after the XDG rules.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/drivers/settings/data_folder.h"
#include "platform/drivers/settings/settings_search.h"
#include "support/temp_folder.h"

namespace dg {
namespace {

namespace fs = std::filesystem;

// Sets (or, with nullopt, unsets) one environment variable for the test's life.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) ::setenv(name, value->c_str(), 1);
    else ::unsetenv(name);
  }
  ~ScopedVariable() {
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

class SettingsSearchTest : public ::testing::Test {
 protected:
  std::string Make(const fs::path& file) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "# settings\n";
    return file.string();
  }
  testing::TempFolder temp_{"dg-settings-search"};
  const fs::path root_{temp_.path()};
  const fs::path home_ = root_ / "home";
  const fs::path etc_ = root_ / "etc";
  ScopedVariable homeVar_{"HOME", home_.string()};
  ScopedVariable configVar_{"XDG_CONFIG_HOME", std::nullopt};
  ScopedVariable stateVar_{"XDG_STATE_HOME", std::nullopt};
};

TEST_F(SettingsSearchTest, TheCommandLineThenThePlayersOwnThenTheMachinesThenNone) {
  const std::string user = (home_ / ".config/app/game.toml").string();
  const std::string machine = (etc_ / "app/game.toml").string();
  // Nothing anywhere: none chosen, and both places named for the log.
  SettingsSearch none = FindSettingsFile("", "app", "game.toml", etc_.string());
  EXPECT_EQ(none.chosen, "");
  EXPECT_EQ(none.candidates, (std::vector<std::string>{user, machine}));

  Make(machine);
  EXPECT_EQ(FindSettingsFile("", "app", "game.toml", etc_.string()).chosen, machine);
  Make(user);
  EXPECT_EQ(FindSettingsFile("", "app", "game.toml", etc_.string()).chosen, user);
  // The command line wins, even naming a file that is not there (reading it says so).
  EXPECT_EQ(FindSettingsFile("/no/such.toml", "app", "game.toml", etc_.string()).chosen, "/no/such.toml");
}

TEST_F(SettingsSearchTest, XdgConfigHomeReplacesDotConfigWhenItIsAnAbsolutePath) {
  const std::string dotConfig = Make(home_ / ".config/app/game.toml");
  const std::string xdg = Make(root_ / "xdg/app/game.toml");
  {
    ScopedVariable set("XDG_CONFIG_HOME", (root_ / "xdg").string());
    EXPECT_EQ(FindSettingsFile("", "app", "game.toml", etc_.string()).chosen, xdg);
  }
  {
    ScopedVariable relative("XDG_CONFIG_HOME", "relative/xdg");
    EXPECT_EQ(FindSettingsFile("", "app", "game.toml", etc_.string()).chosen, dotConfig);
  }
  // No home and no XDG folder: only the machine's file is looked for.
  ScopedVariable noHome("HOME", std::nullopt);
  const std::string machine = Make(etc_ / "app/game.toml");
  SettingsSearch search = FindSettingsFile("", "app", "game.toml", etc_.string());
  EXPECT_EQ(search.chosen, machine);
  EXPECT_EQ(search.candidates, std::vector<std::string>{machine});
}

TEST_F(SettingsSearchTest, TheStateFolderIsXdgStateHomeElseDotLocalState) {
  EXPECT_EQ(UserStateFolder("app"), (home_ / ".local/state/app").string());
  {
    ScopedVariable set("XDG_STATE_HOME", (root_ / "state").string());
    EXPECT_EQ(UserStateFolder("app"), (root_ / "state/app").string());
  }
  ScopedVariable noHome("HOME", std::nullopt);
  EXPECT_EQ(UserStateFolder("app"), "app-state");
}

}  // namespace
}  // namespace dg
