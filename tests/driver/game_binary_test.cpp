// The real program, played headless from a script file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

#include "platform/store/key_value_store.h"
#include "support/temp_folder.h"

#ifdef DG_GAME_BINARY

namespace {

namespace fs = std::filesystem;

struct RunResult {
  int exitCode = -1;
  std::string output;
};

class GameBinaryTest : public ::testing::Test {
 protected:
  RunResult Play(const std::string& script, const std::string& extra = "") {
    std::ofstream(dir_ / "play.dgs") << script;
    std::string cmd = std::string("'") + DG_GAME_BINARY + "' --headless --script '" + (dir_ / "play.dgs").string() +
                      "' --screenshots '" + (dir_ / "shots").string() + "' --data '" + (dir_ / "data").string() + "' " +
                      extra + " > '" + (dir_ / "out.txt").string() + "' 2>&1";
    int status = std::system(cmd.c_str());
    RunResult r;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(dir_ / "out.txt");
    std::stringstream buf;
    buf << in.rdbuf();
    r.output = buf.str();
    return r;
  }
  dg::testing::TempFolder temp_{"dg-game-binary"};
  const fs::path dir_{temp_.path()};
};

TEST_F(GameBinaryTest, PlaysAPressADragAndAScreenshot) {
  RunResult r = Play(
      "press Plus\n"
      "drag Cell1 Cell5 Cell9\n"
      "shot sample\n"
      "expect text Trail \"Trail: 1 5 9\"\n"
      "expect text Count \"Count: 1\"\n",
      "--scene 90");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("passed: 5 actions"), std::string::npos) << r.output;
  EXPECT_TRUE(fs::exists(dir_ / "shots" / "sample.png"));
  EXPECT_TRUE(fs::exists(dir_ / "data" / "player.db")) << "the store lives in --data";
}

TEST_F(GameBinaryTest, AFailingExpectationExitsNonZeroNamingTheLine) {
  RunResult r = Play("frames 2\nexpect text Count \"Count: 9\"\n", "--scene 90");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.output.find("play.dgs:2:"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("expected text \"Count: 9\""), std::string::npos) << r.output;
}

TEST_F(GameBinaryTest, ABadScriptOrCommandLineIsRefusedBeforeAnythingRuns) {
  RunResult r = Play("frames 1\nhop Cell1\n", "--scene 90");
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.output.find("play.dgs:2: unknown action \"hop\""), std::string::npos) << r.output;
  r = Play("frames 1\n", "--scene nine");
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.output.find("--scene needs a scene number"), std::string::npos) << r.output;
}

TEST_F(GameBinaryTest, ADamagedSaveIsSetAsideAndThePlayerToldOnScreen) {
  fs::create_directories(dir_ / "data");
  std::ofstream(dir_ / "data" / "player.db") << "these are not the bytes of a save";
  RunResult r = Play(
      "wait 0.5\n"
      "expect text /Canvas/SubPanels/Notice/BG/Content \"Your saved progress could not be read, so the game "
      "has started afresh. The old save was kept on this device.\"\n"
      "press /Canvas/SubPanels/Notice/BG/Button\n"
      "expect active /Canvas/SubPanels/Notice false\n"
      "press /Canvas/Menu/Start\n"
      "expect state GameState\n",
      "--scene 1");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  bool setAside = false;
  for (const auto& entry : fs::directory_iterator(dir_ / "data"))
    setAside = setAside || entry.path().filename().string().rfind("player.db.damaged-", 0) == 0;
  EXPECT_TRUE(setAside);
}

// A second game on a data folder whose save another game has open says why and ends,
// leaving the save to the game that has it.
TEST_F(GameBinaryTest, ASecondGameOnTheSameSaveSaysSoAndEnds) {
  auto first = dg::KeyValueStore::Open((dir_ / "data").string());
  first->SetInt("diamond", 120);
  RunResult r = Play("frames 1\n");
  EXPECT_EQ(r.exitCode, 2) << r.output;
  EXPECT_NE(r.output.find("in use by another window of the game. Close that window"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find(" passed: "), std::string::npos) << "the script ran on a save it had no hold of";
  first->SetInt("diamond", 130);
  EXPECT_TRUE(first->healthy());
}

TEST_F(GameBinaryTest, ASettingsFileThatCannotBeUsedExitsWithItsFault) {
  std::ofstream(dir_ / "bad.toml", std::ios::binary) << "[[\nb\xb4";
  fs::create_directories(dir_ / "settings-folder");
  const std::pair<std::string, std::string> cases[] = {
      {"bad.toml", "bad.toml line 2, column 1: not valid TOML"},
      {"settings-folder", "settings-folder: Is a directory"},
  };
  for (const auto& [name, says] : cases) {
    SCOPED_TRACE(name);
    RunResult r = Play("frames 1\n", "--scene 90 --settings '" + (dir_ / name).string() + "'");
    EXPECT_EQ(r.exitCode, 2) << r.output;
    EXPECT_NE(r.output.find(says), std::string::npos) << r.output;
  }
}

}  // namespace

#endif
