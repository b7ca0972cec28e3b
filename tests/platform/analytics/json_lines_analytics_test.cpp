/*
 * Runs the analytics writer against a temporary folder and a hand-set clock, then reads back the
 * JSON lines file it leaves on disk. The fixture owns both, and ReadLines parses what was written,
 * so the checks see the stored text rather than the writer's own state. Where an outcome shows up
 * as a message instead, a LogCapture made ahead of the writer collects the log lines. Most cases
 * follow the same order: construct, Start with a key and a channel, send events, read the file.
 */
#include "platform/analytics/json_lines_analytics.h"

#include "platform/log/log.h"
#include "platform/time/wall_clock.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace dg {
namespace {

namespace fs = std::filesystem;

class JsonLinesAnalyticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The stamp expected for this instant is 09:50:05.250Z; applying the eight-hour offset below
    // by mistake would give 17:50:05.250.
    clock_.SetUnixMillis(1767261005250);     // 2026-01-01 09:50:05.250 UTC
    clock_.SetLocalOffsetSeconds(8 * 3600);  // local time must not leak into the stamp
    clock::SetWall(&clock_);
  }
  // The global wall clock points at a member of this fixture, so it is cleared before that member
  // is destroyed.
  void TearDown() override { clock::SetWall(nullptr); }

  // Parses the whole file afresh on each call. A missing file gives an empty vector, while a line
  // that is not complete JSON throws and fails the test.
  std::vector<nlohmann::json> ReadLines() const {
    std::vector<nlohmann::json> out;
    std::ifstream in(folder_ / "analytics.jsonl");
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
  }

  // Must stay declared before folder_, which is initialised from its path; members are built in
  // declaration order.
  testing::TempFolder temp_{"dg-analytics"};
  const fs::path folder_{temp_.path()};
  ManualWallClock clock_;
};

TEST_F(JsonLinesAnalyticsTest, WritesOneObjectPerEventInOrder) {
  JsonLinesAnalytics analytics(folder_);
  EXPECT_EQ(analytics.path(), folder_ / "analytics.jsonl");
  analytics.Start("0123456789abcdef01234567", "Diamond Grove");
  analytics.Event("Paypal_homepage");
  // 5.250 s plus 1.5 s gives the 6.750 s expected on the second line, so the stamp is taken per
  // event and keeps its milliseconds.
  clock_.AdvanceSeconds(1.5);
  // The offer is passed as text and has to stay text: a JSON number 1.25 would not compare equal
  // to "1.25".
  analytics.Event("PayPal_click", {{"panel", "PaypalReward"}, {"offer", "1.25"}});

  const auto lines = ReadLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["time"], "2026-01-01T09:50:05.250Z");
  EXPECT_EQ(lines[0]["name"], "Paypal_homepage");
  EXPECT_EQ(lines[0]["channel"], "Diamond Grove");
  EXPECT_TRUE(lines[0]["properties"].is_object());
  EXPECT_TRUE(lines[0]["properties"].empty());
  EXPECT_EQ(lines[1]["time"], "2026-01-01T09:50:06.750Z");
  EXPECT_EQ(lines[1]["name"], "PayPal_click");
  EXPECT_EQ(lines[1]["properties"]["panel"], "PaypalReward");
  EXPECT_EQ(lines[1]["properties"]["offer"], "1.25");
}

TEST_F(JsonLinesAnalyticsTest, AppendsToTheFileOfAnEarlierRun) {
  // The temporary writer is gone at the end of this statement, so the next one meets an existing
  // file, as a new run of the program would. Opening it with truncation would lose "first".
  JsonLinesAnalytics(folder_).Event("first");
  JsonLinesAnalytics second(folder_);
  second.Start("key", "channel");
  second.Event("second");
  const auto lines = ReadLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["name"], "first");
  EXPECT_EQ(lines[1]["name"], "second");
}

TEST_F(JsonLinesAnalyticsTest, EventBeforeStartIsWarnedAndStillWritten) {
  LogCapture capture;
  JsonLinesAnalytics analytics(folder_);
  analytics.Event("PayPal_impression");
  EXPECT_EQ(capture.Count("\"PayPal_impression\" sent before Start"), 1);
  const auto lines = ReadLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["name"], "PayPal_impression");
  // With no Start there is no channel yet; the field is still present, as an empty string.
  EXPECT_EQ(lines[0]["channel"], "");
}

TEST_F(JsonLinesAnalyticsTest, InvalidUtf8InAPropertyIsReplacedNotThrown) {
  JsonLinesAnalytics analytics(folder_);
  analytics.Start("key", "channel");
  // The byte 0xff cannot occur in valid UTF-8, and nlohmann's dump throws on such input by
  // default. The one bad byte becomes the three bytes EF BF BD, with the text on both sides kept.
  analytics.Event("typed", {{"email", std::string("pla\xffyer@grove.com")}});
  analytics.Event("after");
  const auto lines = ReadLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["properties"]["email"], "pla\xEF\xBF\xBDyer@grove.com");  // U+FFFD
  EXPECT_EQ(lines[1]["name"], "after");
}

TEST_F(JsonLinesAnalyticsTest, LogSwitchWritesOneLinePerEventWithoutTheKey) {
  LogCapture capture;
  JsonLinesAnalytics analytics(folder_);
  analytics.Start("0123456789abcdef01234567", "channel");
  analytics.Event("quiet");
  EXPECT_EQ(capture.Count("analytics: event"), 0);
  analytics.SetLogEnabled(true);
  analytics.Event("loud");
  EXPECT_EQ(capture.Count("analytics: event"), 1);
  EXPECT_EQ(capture.Count("\"loud\""), 1);
  // The capture has been open since before Start, so this covers the start, the quiet event and
  // the logged one.
  EXPECT_EQ(capture.Count("0123456789abcdef01234567"), 0);
}

TEST_F(JsonLinesAnalyticsTest, UnwritableFolderLogsOnceNamingThePathAndRecovers) {
  const fs::path blocker = folder_ / "blocked";
  // The temporary stream closes at the end of the statement, leaving a regular file. No path below
  // a regular file can be opened, whatever rights the user running the tests has.
  std::ofstream(blocker) << "a file where the folder should be";
  LogCapture capture;
  JsonLinesAnalytics analytics(blocker);
  analytics.Start("key", "channel");
  analytics.Event("one");
  analytics.Event("two");
  EXPECT_EQ(capture.Count("analytics: cannot append to " + (blocker / "analytics.jsonl").string()), 1);

  // Only the obstacle is removed; the test does not create the folder, so the next event has to do
  // that itself.
  fs::remove(blocker);
  analytics.Event("three");
  std::ifstream in(blocker / "analytics.jsonl");
  std::string line;
  ASSERT_TRUE(std::getline(in, line));
  // The first line is "three": events sent while the folder was blocked are dropped, not held back
  // and written later.
  EXPECT_EQ(nlohmann::json::parse(line)["name"], "three");
}

TEST_F(JsonLinesAnalyticsTest, SecondStartWarnsAndSwitchesChannel) {
  LogCapture capture;
  JsonLinesAnalytics analytics(folder_);
  analytics.Start("key", "first");
  // A first Start with a key logs nothing, so the warning counted below comes from the second
  // call.
  EXPECT_TRUE(capture.Lines().empty());
  analytics.Start("key", "second");
  EXPECT_EQ(capture.Count("analytics: started again"), 1);
  analytics.Event("e");
  EXPECT_EQ(ReadLines().at(0)["channel"], "second");
}

// No analytics key is how a build without an analytics account runs: one line at info
// level, not a warning at every start.
TEST_F(JsonLinesAnalyticsTest, AnEmptyKeyIsSaidOnceAtInfoLevel) {
  LogCapture capture;
  JsonLinesAnalytics analytics(folder_);
  analytics.Start("", "first");
  // A second Start, even with another channel, must not repeat the message about the missing key.
  analytics.Start("", "second");
  EXPECT_EQ(capture.Count("analytics: no app key in the settings"), 1);
  EXPECT_EQ(capture.LevelOf("analytics: no app key"), LogLevel::Info);
}

}  // namespace
}  // namespace dg
