/*
 * Checks the settings reader against a record invented for the test, and the choice of the user's
 * data folder. Each reader test writes a small TOML file, binds the record's fields to dotted key
 * paths and loads the file into them. Faults make the load return false and come back in the error
 * string, while unknown keys only reach the log, so the tests watch both.
 */
#include "platform/log/log.h"
#include "platform/drivers/settings/data_folder.h"
#include "platform/drivers/settings/settings_file.h"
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

// The engine's reader on its own: a program's own keys, bound to its own record.
struct ToolSettings {
  // These initial values serve as the defaults: a key that is absent or refused must leave its
  // field as it stands here.
  std::string name = "tool";
  int port = 80;
  int64_t limit = 5;
  double ratio = 0.5;
  bool verbose = false;
};

// The keys write into the record passed in, so it must outlive them. Dots in a path follow TOML
// tables: mix.deep.verbose is verbose under [mix.deep].
std::vector<SettingKey> Keys(ToolSettings& s) {
  return {TextKey("name", s.name, OneOf({"tool", "other"})), IntegerKey("net.port", s.port, 1, 65535),
          IntegerKey("net.limit", s.limit, 0, int64_t{1} << 40), RealKey("mix.ratio", s.ratio, 0.0, 1.0),
          FlagKey("mix.deep.verbose", s.verbose)};
}

TEST_F(SettingsTest, FillsTheKeysAProgramNamesAndKeepsWhatTheFileLeavesOut) {
  LogCapture log;
  ToolSettings s;
  std::string error;
  // The limit is 2^40, exactly the top of its range, so the bound is inclusive and 64 bits are
  // needed. The ratio is written as an integer, which a real key accepts.
  const std::string path =
      Write("name = \"other\"\n[net]\nlimit = 1099511627776\n[mix]\nratio = 1\n[mix.deep]\nverbose = true\n");
  ASSERT_TRUE(LoadSettingsFile(path, Keys(s), &error)) << error;
  EXPECT_EQ(s.name, "other");
  EXPECT_EQ(s.port, 80);
  EXPECT_EQ(s.limit, int64_t{1} << 40);
  EXPECT_DOUBLE_EQ(s.ratio, 1.0);
  EXPECT_TRUE(s.verbose);
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(SettingsTest, UnknownKeysAreWarnedFaultsNameLineKeyAndWhatWasExpected) {
  LogCapture log;
  ToolSettings s;
  std::string error;
  // The last line stands under [mix], so it is the unknown mix.name and not a wrongly typed name.
  const std::string path = Write("colour = 3\n[net]\nport = 0\n[mix]\nratio = \"half\"\nname = 1\n");
  EXPECT_FALSE(LoadSettingsFile(path, Keys(s), &error));
  EXPECT_TRUE(log.Contains("settings file " + path + " line 1: unknown key colour (ignored)"));
  // Every fault, one per line.
  EXPECT_NE(error.find("settings file " + path + " line 3: net.port must be between 1 and 65535, found 0"),
            std::string::npos)
      << error;
  EXPECT_NE(error.find("settings file " + path + " line 5: mix.ratio must be a number, found a string"),
            std::string::npos)
      << error;
  // Two faults are joined by one newline, with none at the end.
  EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
  EXPECT_EQ(s.port, 80) << "a refused value leaves the record's own";
  EXPECT_TRUE(log.Contains("line 6: unknown key mix.name")) << "a key is known by its whole path";

  EXPECT_FALSE(LoadSettingsFile(Write("name = \"x\"\n"), Keys(s), &error));
  EXPECT_NE(error.find("line 1: name must be one of \"tool\", \"other\", found \"x\""), std::string::npos) << error;
  EXPECT_FALSE(LoadSettingsFile(Write("[net]\nport = = 2\n"), Keys(s), &error));
  EXPECT_NE(error.find("line 2, column"), std::string::npos) << error;
  EXPECT_NE(error.find("(key net.port): not valid TOML"), std::string::npos) << error;
}

TEST(UserDataFolder, IsTheConfiguredFolderOrOneNamedForTheProgram) {
  const char* home = std::getenv("HOME");
  if (!home || !*home) GTEST_SKIP() << "no home folder here";
  EXPECT_EQ(UserDataFolder("/srv/x", "anyapp"), "/srv/x");
  EXPECT_EQ(UserDataFolder("~/games", "anyapp"), (fs::path(home) / "games").string());
  const std::string chosen = UserDataFolder("", "anyapp");
  // Only the last path component is compared, as the parent depends on the environment.
  EXPECT_EQ(fs::path(chosen).filename(), "anyapp") << chosen;
}

}  // namespace
}  // namespace dg
