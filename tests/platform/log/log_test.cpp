// The log's two outputs: the console, which shows what a person needs, and the file,
// which keeps every line and rotates by size.
#include "platform/log/log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace dg {
namespace {

namespace fs = std::filesystem;

// A file that is missing or can't be opened reads as an empty string, just like an empty one, so
// an absent line proves something only once SetFile has been seen to succeed.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buf;
  buf << in.rdbuf();
  return buf.str();
}

// The log's settings outlive a test, so TearDown closes the file while temp_ still exists and
// resets the console level. dir_ is built from temp_, so temp_ has to stay declared first.
class LogFileTest : public ::testing::Test {
 protected:
  void SetUp() override { log::SetConsoleLevel(LogLevel::Error); }
  void TearDown() override {
    log::SetFile("");
    log::SetConsoleLevel(log::kDefaultConsoleLevel);
  }
  testing::TempFolder temp_{"dg-log"};
  const fs::path dir_{temp_.path()};
};

TEST(LogLevels, NamesParseAndAnythingElseIsRefused) {
  // Matching is by the whole name and by case: "warn" isn't taken as short for "warning", and
  // "Debug" isn't folded to "debug".
  const std::pair<const char*, std::optional<LogLevel>> cases[] = {
      {"debug", LogLevel::Debug}, {"info", LogLevel::Info},  {"warning", LogLevel::Warning},
      {"error", LogLevel::Error}, {"warn", std::nullopt},    {"Debug", std::nullopt},
      {"", std::nullopt},         {"verbose", std::nullopt},
  };
  for (const auto& [name, level] : cases) EXPECT_EQ(ParseLogLevel(name), level) << name;
  EXPECT_EQ(log::kDefaultConsoleLevel, LogLevel::Warning);
}

TEST(LogLevels, TheCommandLineChoosesOverTheSettingsAndVerboseOverBoth) {
  struct Case {
    bool verbose;
    std::optional<LogLevel> asked;
    const char* settings;
    LogLevel console;
  };
  // Verbose wins, then the asked level, then the settings, then the default. With verbose set and
  // Error asked, the result is still Debug; a settings word that is no level, such as "chatty",
  // falls through to Warning instead of failing.
  const Case cases[] = {
      {false, std::nullopt, "", LogLevel::Warning},       {false, std::nullopt, "info", LogLevel::Info},
      {false, LogLevel::Error, "info", LogLevel::Error},  {false, LogLevel::Debug, "", LogLevel::Debug},
      {true, std::nullopt, "error", LogLevel::Debug},     {true, LogLevel::Error, "", LogLevel::Debug},
      {false, std::nullopt, "chatty", LogLevel::Warning},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(log::ChooseConsoleLevel(c.verbose, c.asked, c.settings), c.console)
        << c.verbose << " " << (c.asked ? static_cast<int>(*c.asked) : -1) << " " << c.settings;
  }
}

TEST_F(LogFileTest, TheFileKeepsEveryLevelWhateverTheConsoleShows) {
  const fs::path file = dir_ / "game.log";
  ASSERT_TRUE(log::SetFile(file.string()));
  log::Debug("a debug line 调试");
  log::Info("an info line");
  log::Warning("a warning line");
  log::Error("an error line");
  // The file is read while the log still has it open, so each line must have been written by the
  // time its call returned.
  const std::string text = ReadAll(file);
  for (const char* line :
       {"[debug] a debug line 调试", "[info] an info line", "[warning] a warning line", "[error] an error line"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << " missing from\n" << text;
  }
}

// A busy program's lines below a warning wait to be written together; a warning or an
// error takes them to the file at once, in order, and so does closing the file.
TEST_F(LogFileTest, WithAFlushDelayOnlyWarningsAndErrorsReachTheFileAtOnce) {
  const fs::path file = dir_ / "server.log";
  // Longer than the test: the writer thread never runs on its own here.
  log::SetFileFlushDelay(3600 * 1000);
  ASSERT_TRUE(log::SetFile(file.string()));
  struct Step {
    const char* name;
    std::function<void()> act;
    std::vector<const char*> inFile;  // every line the file holds afterwards, in order
  };
  // The steps build on one another: a line that waits in one step is expected in the file by a
  // later one, so they can't be reordered or run alone.
  const Step steps[] = {
      {"an info line waits", [] { log::Info("first info"); }, {}},
      {"a debug line waits", [] { log::Debug("first debug"); }, {}},
      {"a warning takes them along", [] { log::Warning("a warning"); }, {"first info", "first debug", "a warning"}},
      {"a later info line waits", [] { log::Info("second info"); }, {"first info", "first debug", "a warning"}},
      {"an error takes it along",
       [] { log::Error("an error"); },
       {"first info", "first debug", "a warning", "second info", "an error"}},
      {"flushed when asked",
       [] {
         log::Info("third info");
         log::FlushFile();
       },
       {"first info", "first debug", "a warning", "second info", "an error", "third info"}},
      {"closing writes what waits",
       [] {
         log::Info("last info");
         log::SetFile("");
       },
       {"first info", "first debug", "a warning", "second info", "an error", "third info", "last info"}},
  };
  for (const Step& step : steps) {
    step.act();
    std::vector<std::string> lines;
    std::istringstream text(ReadAll(file));
    // Cuts each line after its second "] ", leaving the bare message: "[a] [info] first info"
    // becomes "first info".
    for (std::string line; std::getline(text, line);)
      lines.push_back(line.substr(line.find("] ", line.find("] ") + 2) + 2));
    // Comparing whole lists catches a line written too early or out of order, which a search for
    // the expected lines would miss.
    EXPECT_EQ(lines, std::vector<std::string>(step.inFile.begin(), step.inFile.end())) << step.name;
  }
  // Back to every line at once, as a game has it.
  log::SetFileFlushDelay(0);
  ASSERT_TRUE(log::SetFile(file.string()));
  log::Info("at once again");
  EXPECT_NE(ReadAll(file).find("[info] at once again"), std::string::npos);
}

TEST_F(LogFileTest, ALaterRunAppendsToTheFile) {
  const fs::path file = dir_ / "game.log";
  ASSERT_TRUE(log::SetFile(file.string()));
  log::Info("the first run");
  ASSERT_TRUE(log::SetFile(file.string()));
  log::Info("the second run");
  const std::string text = ReadAll(file);
  EXPECT_NE(text.find("the first run"), std::string::npos) << text;
  EXPECT_NE(text.find("the second run"), std::string::npos) << text;
}

TEST_F(LogFileTest, AFullFileRotatesAndOnlyTheNewestFilesAreKept) {
  const fs::path file = dir_ / "game.log";
  // keptFiles counts the numbered files, so three files of at most 400 bytes remain, 1200 in all.
  // The 40 messages alone come to 1550 bytes, so the oldest lines have to be dropped.
  ASSERT_TRUE(log::SetFile(file.string(), {.maxBytes = 400, .keptFiles = 2}));
  for (int i = 0; i < 40; ++i) log::Info("line " + std::to_string(i) + " of a log that outgrows its file");
  log::SetFile("");
  EXPECT_TRUE(fs::exists(file));
  EXPECT_TRUE(fs::exists(dir_ / "game.1.log"));
  EXPECT_TRUE(fs::exists(dir_ / "game.2.log"));
  EXPECT_FALSE(fs::exists(dir_ / "game.3.log"));
  // The limit holds for the numbered files too, so the log has to rotate before a line would take
  // the file past 400 bytes, not after.
  for (const auto& entry : fs::directory_iterator(dir_)) EXPECT_LE(fs::file_size(entry.path()), 400u) << entry.path();
  // The newest line is in the file itself, the older ones in the numbered files.
  EXPECT_NE(ReadAll(file).find("line 39 "), std::string::npos);
  EXPECT_EQ(ReadAll(file).find("line 0 "), std::string::npos);
}

TEST_F(LogFileTest, AFileThatCannotBeOpenedIsReportedAndTheLogCarriesOn) {
  fs::create_directories(dir_ / "a-folder");
  std::ofstream(dir_ / "a-file") << "not a folder";
  // Two ways to fail: the path is itself a folder, or its parent is a regular file, so no folder
  // could be created there either.
  const std::string cases[] = {(dir_ / "a-folder").string(), (dir_ / "a-file" / "x.log").string()};
  for (const std::string& path : cases) {
    std::string error;
    EXPECT_FALSE(log::SetFile(path, {}, &error)) << path;
    EXPECT_NE(error.find(path), std::string::npos) << error;
    // A new capture for each path, so the line from the first round can't satisfy the second. It
    // sees an info line although SetUp holds the console at Error.
    LogCapture capture;
    log::Info("still logging");
    EXPECT_TRUE(capture.Contains("still logging"));
  }
}

TEST(LogCaptureLevels, EachLineKeepsItsLevel) {
  LogCapture capture;
  // The capture gets lines the console level hides: d-line is kept although only errors are shown.
  // No fixture restores the level here, so the test does it itself.
  log::SetConsoleLevel(LogLevel::Error);
  log::Debug("d-line");
  log::Warning("w-line");
  log::SetConsoleLevel(log::kDefaultConsoleLevel);
  EXPECT_EQ(capture.LevelOf("d-line"), LogLevel::Debug);
  EXPECT_EQ(capture.LevelOf("w-line"), LogLevel::Warning);
  EXPECT_EQ(capture.LevelOf("no such line"), std::nullopt);
  capture.Clear();
  EXPECT_EQ(capture.LevelOf("d-line"), std::nullopt);
}

}  // namespace
}  // namespace dg
