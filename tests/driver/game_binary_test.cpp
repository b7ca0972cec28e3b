// The real program, played headless from a script file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <sys/wait.h>

#include "platform/drivers/store/key_value_store.h"
#include "support/temp_folder.h"

#ifdef DG_GAME_BINARY

namespace {

namespace fs = std::filesystem;

// Runs the built program as a child process and judges it only by what it leaves behind: exit
// status, printed text, and files in a temporary folder. Play writes a script file and builds a
// headless command line, Run hands that line to the shell, and a RunResult carries the outcome
// back to the test. The tests rely on three exit codes: 0 for success, 1 for a failed expectation,
// 2 for input or a setup the program refuses. Some tests also open the key-value store directly,
// before or after a run, to prepare or inspect the save.
struct RunResult {
  // Stays at -1 when there was no normal exit, a value no real exit status (0 to 255) can equal.
  int exitCode = -1;
  std::string output;
};

class GameBinaryTest : public ::testing::Test {
 protected:
  // Plays `script` headless. Without a --settings in `extra`, with none at all
  // (/dev/null): the settings files of this machine's user or of /etc play no part.
  RunResult Play(const std::string& script, const std::string& extra = "", const std::string& data = "data") {
    std::ofstream(dir_ / "play.dgs") << script;
    const std::string settings = extra.find("--settings") == std::string::npos ? " --settings /dev/null" : "";
    return Run("--headless --script '" + (dir_ / "play.dgs").string() + "' --screenshots '" +
               (dir_ / "shots").string() + "' --data '" + (dir_ / data).string() + "' " + extra + settings);
  }
  // The program with this command line (and these VAR=value settings of its environment),
  // its output and errors together.
  RunResult Run(const std::string& args, const std::string& environment = "") {
    std::string cmd = (environment.empty() ? "" : "env " + environment + " ") + "'" + DG_GAME_BINARY + "' " + args +
                      " > '" + (dir_ / "out.txt").string() + "' 2>&1";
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
  // Checks and screenshots count as actions too: one press, one drag, one shot and two expects
  // make 5.
  EXPECT_NE(r.output.find("passed: 5 actions"), std::string::npos) << r.output;
  EXPECT_TRUE(fs::exists(dir_ / "shots" / "sample.png"));
  EXPECT_TRUE(fs::exists(dir_ / "data" / "player.db")) << "the store lives in --data";
}

TEST_F(GameBinaryTest, AFailingExpectationExitsNonZeroNamingTheLine) {
  RunResult r = Play("frames 2\nexpect text Count \"Count: 9\"\n", "--scene 90");
  EXPECT_EQ(r.exitCode, 1);
  // The false expectation is the second line of the script, hence the 2 after the file name.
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

TEST_F(GameBinaryTest, HelpAndVersionAnswerAndAnUnknownOptionGetsTheUsage) {
  RunResult r = Run("--help");
  EXPECT_EQ(r.exitCode, 0);
  // Searching backwards from position 0 can match only at the very start, so this is a "begins
  // with" test.
  EXPECT_EQ(r.output.rfind("usage: diamondgrove ", 0), 0u) << r.output;
  EXPECT_NE(r.output.find("--verbose"), std::string::npos) << r.output;
  r = Run("--version");
  EXPECT_EQ(r.exitCode, 0);
  // An exact comparison: a stray log line or warning beside the version would fail it.
  EXPECT_EQ(r.output, std::string("diamondgrove ") + DG_VERSION + "\n");
  // Three kinds of mistake: an unknown option alone, an unknown option after known ones, and a
  // known option with a value it does not accept.
  for (const char* wrong : {"--frobnicate", "--headless --script x.dgs --bogus", "--log-level loud"}) {
    r = Run(wrong);
    EXPECT_EQ(r.exitCode, 2) << wrong;
    EXPECT_NE(r.output.find("usage: diamondgrove "), std::string::npos) << wrong << ": " << r.output;
  }
}

// The terminal shows warnings and errors unless told otherwise; the log file in the data
// folder keeps every line whatever the terminal shows.
TEST_F(GameBinaryTest, TheTerminalShowsWhatItIsToldAndTheLogFileKeepsEveryLine) {
  std::ofstream(dir_ / "info.toml") << "[log]\nlevel = \"info\"\n";
  const std::string infoSettings = "--settings '" + (dir_ / "info.toml").string() + "'";
  const fs::path logFile = dir_ / "data" / "diamondgrove.log";
  // Each case pairs the extra arguments with whether an info line should reach the terminal. The
  // last one sets info in the settings file and warning on the command line, and expects the
  // command line to win.
  const std::pair<std::string, bool> cases[] = {
      {"", false},
      {"--verbose", true},
      {"--log-level info", true},
      {"--log-level error", false},
      {infoSettings, true},
      {infoSettings + " --log-level warning", false},
  };
  for (const auto& [extra, showsInfo] : cases) {
    SCOPED_TRACE(extra);
    // Without this, a line logged by an earlier case could satisfy the log check of a later one.
    // Removing a file that does not exist yet is no error.
    fs::remove(logFile);
    RunResult r = Play("frames 2\n", "--scene 90 " + extra);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("diamondgrove: the full log is in " + logFile.string() + "\n"), std::string::npos)
        << r.output;
    // Comparing two booleans checks both directions: the line must be present when showsInfo is
    // true and absent when it is false.
    EXPECT_EQ(r.output.find("[info] headless: first frame drawn") != std::string::npos, showsInfo) << r.output;
    std::ifstream in(logFile);
    std::stringstream logged;
    logged << in.rdbuf();
    EXPECT_NE(logged.str().find("[info] headless: first frame drawn"), std::string::npos) << logged.str();
  }
}

// Without --settings the player's own file is read (~/.config/diamondgrove/game.toml, or
// under $XDG_CONFIG_HOME), and a broken one stops the game saying where, rather than the
// defaults quietly standing in for what the player wrote. The log goes to the state folder.
TEST_F(GameBinaryTest, WithoutSettingsOnTheCommandLineThePlayersOwnFileIsRead) {
  std::ofstream(dir_ / "play.dgs") << "frames 2\n";
  const std::string play = "--headless --script '" + (dir_ / "play.dgs").string() + "' --scene 90";
  const fs::path home = dir_ / "home";
  struct Case {
    std::string environment;
    fs::path settingsFile;
    fs::path logFolder;
  };
  const Case cases[] = {
      {"HOME='" + home.string() + "' XDG_CONFIG_HOME= XDG_STATE_HOME=", home / ".config/diamondgrove/game.toml",
       home / ".local/state/diamondgrove"},
      {"HOME='" + home.string() + "' XDG_CONFIG_HOME='" + (dir_ / "xdg").string() + "' XDG_STATE_HOME='" +
           (dir_ / "state").string() + "'",
       dir_ / "xdg/diamondgrove/game.toml", dir_ / "state/diamondgrove"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settingsFile.string());
    fs::create_directories(c.settingsFile.parent_path());
    std::ofstream(c.settingsFile) << "[log]\nlevel = \"info\"\n";
    RunResult r = Run(play, c.environment);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("[info] settings: " + c.settingsFile.string()), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("the full log is in " + (c.logFolder / "diamondgrove.log").string()), std::string::npos)
        << r.output;

    std::ofstream(c.settingsFile) << "[log]\nlevel = loud\n";
    r = Run(play, c.environment);
    EXPECT_EQ(r.exitCode, 2) << r.output;
    EXPECT_NE(r.output.find(c.settingsFile.string()), std::string::npos) << r.output;
    fs::remove(c.settingsFile);
  }
}

// The start-up check asks the account server itself, so an account server that is down
// must not read as a network that is gone: the host refuses the connection, the check
// passes, and the failed login shows the can't-reach-the-server screen, not the
// no-network one. (Port 1 of this machine: nothing listens there.)
TEST_F(GameBinaryTest, AnAccountServerThatIsDownIsNotANetworkThatIsGone) {
  std::ofstream(dir_ / "down.toml") << "[account]\nbase_url = \"https://127.0.0.1:1\"\n"
                                       "app_key = \"12345678901234\"\nsecret = \"AbCdEf123456\"\n";
  RunResult r = Play(
      "wait 1.5\n"
      "expect log \"连接成功...\"\n"
      "expect text /Canvas/State \"Status:LoginFailed\"\n"
      "expect active /Canvas/Tip404 true\n",
      "--settings '" + (dir_ / "down.toml").string() + "'");
  EXPECT_EQ(r.exitCode, 0) << r.output;
}

// A machine without a sound card: the terminal gets one warning line about the sound, not
// the sound library's own chatter (which the log file keeps), and nothing about the
// analytics key a build without an analytics account leaves empty. The sound library is
// given an empty configuration, so its device fails to open on any machine.
TEST_F(GameBinaryTest, ASoundDeviceThatCannotOpenIsOneLineOnTheTerminal) {
  std::ofstream(dir_ / "asound.conf") << "";
  std::ofstream(dir_ / "play.dgs") << "frames 2\n";
  const RunResult r = Run("--headless --script '" + (dir_ / "play.dgs").string() + "' --scene 1 --data '" +
                              (dir_ / "data").string() + "' --settings /dev/null",
                          "SDL_AUDIODRIVER=alsa ALSA_CONFIG_PATH='" + (dir_ / "asound.conf").string() + "'");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(r.output.find("ALSA lib"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("analytics"), std::string::npos) << r.output;
  size_t audioLines = 0;
  std::istringstream lines(r.output);
  for (std::string line; std::getline(lines, line);) audioLines += line.find("audio:") != std::string::npos;
  EXPECT_EQ(audioLines, 1u) << r.output;
  EXPECT_NE(r.output.find("[warning] audio: cannot open the audio device"), std::string::npos) << r.output;
  std::ifstream in(dir_ / "data" / "diamondgrove.log");
  std::stringstream logged;
  logged << in.rdbuf();
  EXPECT_NE(logged.str().find("[debug] audio: ALSA"), std::string::npos) << logged.str();
}

TEST_F(GameBinaryTest, ADamagedSaveIsSetAsideAndThePlayerToldOnScreen) {
  // An output stream does not create missing folders, so the data folder must exist before the
  // damaged save is written.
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
  // Only the start of the file name is fixed, so the folder is scanned for the prefix instead of
  // asking for one exact name.
  for (const auto& entry : fs::directory_iterator(dir_ / "data"))
    setAside = setAside || entry.path().filename().string().rfind("player.db.damaged-", 0) == 0;
  EXPECT_TRUE(setAside);
}

// A save whose header forbids writing it: the game moves its progress into a new save,
// says so once, and what the player does from then on is kept.
TEST_F(GameBinaryTest, AWriteProtectedSaveMovesIntoANewOneAndThePlayerIsToldOnce) {
  const fs::path file = dir_ / "data" / "player.db";
  {
    auto save = dg::KeyValueStore::Open((dir_ / "data").string());
    save->SetInt("diamond", 4321);
  }
  std::string bytes;
  {
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  bytes[18] = 3;  // the file format's write version, one this game does not write
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
  const char* const told =
      "expect text /Canvas/SubPanels/Notice/BG/Content \"Your saved progress could not be written to any more, so "
      "the game has moved it into a new save. The old save was kept on this device.\"\n";
  RunResult r = Play(std::string("wait 0.5\n") + told +
                         "press /Canvas/SubPanels/Notice/BG/Button\n"
                         "expect active /Canvas/SubPanels/Notice false\n",
                     "--scene 1");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  std::string problem;
  auto save = dg::KeyValueStore::Open((dir_ / "data").string(), &problem);
  EXPECT_EQ(problem, "");
  EXPECT_EQ(save->GetInt("diamond"), 4321);
  EXPECT_TRUE(save->healthy());
  save.reset();
  r = Play("wait 0.5\nexpect active /Canvas/SubPanels/Notice false\n", "--scene 1");
  EXPECT_EQ(r.exitCode, 0) << "told once: " << r.output;
}

// A second game on a data folder whose save another game has open says why and ends,
// leaving the save to the game that has it.
TEST_F(GameBinaryTest, ASecondGameOnTheSameSaveSaysSoAndEnds) {
  // Held open for the whole test, so the game started below finds its default data folder already
  // taken.
  auto first = dg::KeyValueStore::Open((dir_ / "data").string());
  first->SetInt("diamond", 120);
  RunResult r = Play("frames 1\n");
  EXPECT_EQ(r.exitCode, 2) << r.output;
  EXPECT_NE(r.output.find("in use by another window of the game. Close that window"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find(" passed: "), std::string::npos) << "the script ran on a save it had no hold of";
  // Writing again after the second game has ended shows that the refused start did not disturb the
  // first holder's store.
  first->SetInt("diamond", 130);
  EXPECT_TRUE(first->healthy());
}

TEST_F(GameBinaryTest, ASettingsFileThatCannotBeUsedExitsWithItsFault) {
  std::ofstream(dir_ / "bad.toml", std::ios::binary) << "[[\nb\xb4";
  // A folder where a file is expected covers the failure to read, while the other case covers text
  // that was read but does not parse.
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

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadAll(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream buf;
  buf << in.rdbuf();
  return buf.str();
}

// Every stored key and its value, as text.
std::map<std::string, std::string> StoredValues(const fs::path& folder) {
  std::map<std::string, std::string> values;
  // Opened only after the game has exited, since a save still in use would be refused. The pointer
  // releases the store again on return.
  std::unique_ptr<dg::KeyValueStore> store = dg::KeyValueStore::Open(folder.string());
  for (const std::string& key : store->Keys()) values[key] = store->GetAsText(key).value_or("");
  return values;
}

// A first session that moves money every way a player can: the board, the reward panel, the
// tree with a boost, the lucky spin behind a video (its prize drawn at random), a withdrawal
// with typed addresses, a day away, a restart, and a tap given as a canvas point.
constexpr const char* kSession = R"(press /Canvas/Menu/Start
wait 0.8
press /Canvas/SubPanels/NoviceRedeem/BG/Exit
wait 0.5
drag /Canvas/Main/GameBoard/Grid10 /Canvas/Main/GameBoard/Grid11 /Canvas/Main/GameBoard/Grid15 /Canvas/Main/GameBoard/Grid16 /Canvas/Main/GameBoard/Grid12 /Canvas/Main/GameBoard/Grid8 /Canvas/Main/GameBoard/Grid4 /Canvas/Main/GameBoard/Grid3 /Canvas/Main/GameBoard/Grid2 /Canvas/Main/GameBoard/Grid1 /Canvas/Main/GameBoard/Grid5 /Canvas/Main/GameBoard/Grid9 /Canvas/Main/GameBoard/Grid13
wait 3.5
press /Canvas/SubPanels/PaypalReward/BG/Confirm
wait 2
press /Canvas/SubPanels/NoviceRedeem/BG/Exit
wait 0.5
press /Canvas/Main/MoneyTree/GetMoney
press /Canvas/Main/MoneyTree/ClickDouble
press /Canvas/Main/MoneyTree/GetMoney
wait 1
press /Canvas/Main/LuckySpin
wait 0.5
press /Canvas/SubPanels/LuckySpin/BG/Free
wait 0.5
ads watch
wait 4.5
expect state GameState   # checks are not part of a recording
press /Canvas/Main/UPBG/PaypalShow
wait 0.5
press "/Canvas/SubPanels/Redeem/BG/Scroll View/Viewport/Content/PaypalExchangeItem"
wait 0.5
type /Canvas/SubPanels/RedeemConfirmPanel/BG/EmailInputField1 "player@example.com"
type /Canvas/SubPanels/RedeemConfirmPanel/BG/EmailInputField2 "player@example.com"
press /Canvas/SubPanels/RedeemConfirmPanel/BG/RedeemConfirm
wait 0.5
press /Canvas/SubPanels/Redeem/BG/Balance
wait 0.5
clock +1d1h
scene 1
wait 1
pointer down 0 -200
pointer up 0 -200
wait 0.5
)";

TEST_F(GameBinaryTest, ARecordedSessionPlaysBackToTheSameStoredValues) {
  const std::string recording = (dir_ / "session.dgs").string();
  RunResult session = Play(kSession, "--scene 1 --record '" + recording + "'", "session-data");
  ASSERT_EQ(session.exitCode, 0) << session.output;
  const std::string recorded = ReadAll(recording);
  EXPECT_EQ(recorded.find("expect"), std::string::npos) << "only what moves the game is recorded:\n" << recorded;
  // Also guards the check above, which an empty or missing recording would pass. The recorded seed
  // is what lets the randomly drawn prize come out the same in playback.
  EXPECT_NE(recorded.find("seed "), std::string::npos) << recorded;

  // The recording, played from the same (empty) starting data and itself recorded again.
  const std::string again = (dir_ / "again.dgs").string();
  RunResult playback = Play(recorded, "--scene 1 --record '" + again + "'", "playback-data");
  ASSERT_EQ(playback.exitCode, 0) << playback.output;

  std::map<std::string, std::string> played = StoredValues(dir_ / "session-data");
  EXPECT_GT(std::stod(played.at("paypal")), 0) << "the session moved money";
  // If the key were missing, the brackets would add it with an empty value, so this check would
  // fail and the comparison below would see an extra key.
  EXPECT_NE(played["ExchangeRecord0"].find("-Paypal-200-Pending-"), std::string::npos) << "and withdrew 200";
  EXPECT_EQ(StoredValues(dir_ / "playback-data"), played);
  EXPECT_EQ(ReadAll(again), recorded) << "a recording of a playback is the same recording";
}

TEST_F(GameBinaryTest, ARecordingThatCannotBeWrittenStopsBeforeAnythingRuns) {
  RunResult r = Play("frames 1\n", "--scene 90 --record '" + (dir_ / "no-such-folder" / "rec.dgs").string() + "'");
  EXPECT_EQ(r.exitCode, 2) << r.output;
  EXPECT_NE(r.output.find("cannot write the recording"), std::string::npos) << r.output;
  // The first test shows that a run puts its store in this folder, so its absence means the
  // refusal came before the store was opened.
  EXPECT_FALSE(fs::exists(dir_ / "data")) << "nothing ran";
}

}  // namespace

#endif
