/*
 * Checks the level layouts, the upgrade costs, the time texts and the parsers of the JSON data
 * assets, first on the shipped assets and then on damaged ones. The level tests put a number in
 * the store under kCurLevel and call GetCurLevelInfo, which makes it the current level, tells the
 * level listeners and picks a layout by the key from LayoutKeyForLevel. Broken entries are skipped
 * when loading, so those tests also look for the log line that names the entry. The parsing tests
 * at the end need no running game and feed JSON straight to the parsers.
 */
#include "services/game_service.h"
#include "services/level_progress.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/resources.h"
#include "platform/log/log.h"
#include "platform/time/date_time.h"
#include "services/cash_out_switch.h"
#include "services/player_service.h"
#include "services/spin_state.h"
#include "services/stored_keys.h"
#include "support/game_test.h"

namespace dg {
namespace {

class GameServiceTest : public testing::GameTest {
 protected:
  // Asks Instance() at each call instead of keeping a reference, because UseLevelData restarts the
  // game in the middle of a test.
  GameService& game() { return *GameService::Instance(); }
  LevelProgressService& levels() { return *LevelProgressService::Instance(); }
};

// ---------------------------------------------------------------- created state

TEST_F(GameServiceTest, FreshServiceValues) {
  EXPECT_TRUE(CashOutSwitch::IsOn()) << "cash-out is on until a login answer turns it off";
  // The level in memory is 0 until GetCurLevelInfo or SetCurLevel gives it a value; even a fresh
  // install counts as level 1 only after that first read.
  EXPECT_EQ(levels().CurLevel(), 0);
}

TEST_F(GameServiceTest, LuckySpinsOfTodayAreTodaysOnly) {
  DateTime now = DateTime::UtcNow();
  // The count is kept under a key made from the day, so a new day starts at zero without anything
  // being reset.
  store().SetInt(stored_key::LuckySpinCountKey(now), 3);
  store().SetInt(stored_key::LuckySpinCountKey(now.AddDays(-1)), 9);  // yesterday's: not ours
  EXPECT_EQ(stored_key::LuckySpinCountKey(now), "2026/01/01");
  EXPECT_EQ(spin_state::SpinsToday(), 3);
}

TEST_F(GameServiceTest, DataAssetsAreLoaded) {
  GameService& g = game();
  // Hand-made layouts 1–20 and the generated ones after them, ids without a gap.
  ASSERT_GE(levels().Layouts().size(), 300u);
  // With size() entries and every id from 1 to size() present, no id can be missing and none can
  // lie outside that range.
  for (int id = 1; id <= static_cast<int>(levels().Layouts().size()); ++id) {
    ASSERT_TRUE(levels().Layouts().count(id)) << "layout " << id;
    EXPECT_EQ(levels().Layouts().at(id).size(), 16u) << "layout " << id;
  }
  ASSERT_EQ(g.CardPictures().size(), 8u);
  EXPECT_EQ(g.CardPictures().at(ExchangeType::Paypal), "Art/Cards/paypal.svg");
  EXPECT_EQ(g.CardPictures().at(ExchangeType::Google), "Art/Cards/google.svg");
  EXPECT_GE(g.CardIcons().size(), 8u);
  // FilePath turns the name in the table into a path on disk, so an entry whose file is gone fails
  // here with its name.
  for (const std::string& sprite : g.CardIcons())
    EXPECT_TRUE(std::filesystem::exists(world().resources().FilePath(sprite))) << sprite;
  for (auto& [type, sprite] : g.CardPictures())
    EXPECT_TRUE(std::filesystem::exists(world().resources().FilePath(sprite))) << sprite;
}

// The layouts are authored content: each is a 4 × 4 board with the numbers 1 to 4 once
// each, diamonds, and otherwise obstacles and plain cells (an empty cell could never be
// covered). Whether each can be solved is checked by the level checker tool.
TEST_F(GameServiceTest, EveryLayoutIsAPlayableBoard) {
  for (auto& [id, cells] : levels().Layouts()) {
    // A multiset, not a set: a board holding 1 twice gives {1, 1, 2, 3, 4} and fails, where a set
    // would hide the duplicate.
    std::multiset<int> numbers;
    int diamonds = 0;
    for (int v : cells) {
      // The parser itself accepts 0 and numbers above 7, so this test is what holds the shipped
      // layouts to the range.
      EXPECT_TRUE(v >= 1 && v <= 7) << "layout " << id << " holds " << v;
      if (v >= 1 && v <= 4) numbers.insert(v);
      if (v == 6) ++diamonds;
    }
    EXPECT_EQ(numbers, (std::multiset<int>{1, 2, 3, 4})) << "layout " << id;
    EXPECT_GE(diamonds, 1) << "layout " << id;
  }
}

TEST_F(GameServiceTest, UpgradeCostsStartAtTwelveAndRise) {
  auto data = LoadUpgradeData(world().resources());
  ASSERT_TRUE(data);
  ASSERT_GE(data->LevelProperties_.size(), 29u);
  EXPECT_EQ(data->LevelProperties_[0].UpgradeStandard, 12);
  // Starts at 1 because each cost is compared with the one before it; two equal costs in a row
  // fail too.
  for (size_t k = 1; k < data->LevelProperties_.size(); ++k)
    EXPECT_GT(data->LevelProperties_[k].UpgradeStandard, data->LevelProperties_[k - 1].UpgradeStandard) << k;
}

// ---------------------------------------------------------------- level

TEST_F(GameServiceTest, FreshInstallStartsAtLevelOneWithLayoutOne) {
  // Must run before CurLevel() is read, since this call is what takes the level from the store, or
  // 1 when none is stored.
  const std::vector<int>* layout = levels().GetCurLevelInfo();
  EXPECT_EQ(levels().CurLevel(), 1);
  ASSERT_NE(layout, nullptr);
  EXPECT_EQ(*layout, levels().Layouts().at(1));
}

TEST_F(GameServiceTest, LayoutKeysCycleThroughEveryShippedLayout) {
  // Levels below the layout count play their own layout; from the count on the cycle
  // starts again at layout 1 and takes every layout once per lap.
  const int n = static_cast<int>(levels().Layouts().size());
  ASSERT_GE(n, 300);
  struct Case {
    // From level n on the key is level % n + 1. With n = 300, level 299 plays 299, level 300 plays
    // 1, level 599 plays 300 and level 1507 plays 8. The first pass ends at n - 1, so layout n is
    // first met at level 2n - 1.
    int level, key;
  } cases[] = {{1, 1}, {2, 2},     {19, 19},       {20, 20},   {21, 21},      {n - 1, n - 1},
               {n, 1}, {n + 1, 2}, {2 * n - 1, n}, {2 * n, 1}, {5 * n + 7, 8}};
  for (const Case& c : cases) {
    store().SetInt(stored_key::kCurLevel, c.level);
    LogCapture log;
    const std::vector<int>* layout = levels().GetCurLevelInfo();
    EXPECT_EQ(levels().CurLevel(), c.level);
    ASSERT_NE(layout, nullptr) << "level " << c.level;
    EXPECT_EQ(*layout, levels().Layouts().at(c.key)) << "level " << c.level;
    // Contains finds "layout 2" inside "layout 20" as well, so the exact check is the comparison
    // of the cells above.
    EXPECT_TRUE(log.Contains("level " + std::to_string(c.level) + " plays layout " + std::to_string(c.key)));
  }
  std::set<int> lap;  // one lap past the first pass meets every layout exactly once
  for (int level = n; level < 2 * n; ++level) lap.insert(levels().LayoutKeyForLevel(level));
  // n different keys with 1 as the smallest and n as the largest can only be the full run from 1
  // to n.
  EXPECT_EQ(lap.size(), static_cast<size_t>(n));
  EXPECT_EQ(*lap.begin(), 1);
  EXPECT_EQ(*lap.rbegin(), n);
}

TEST_F(GameServiceTest, LayoutKeysForTwentyLayoutsKeepTheirCycle) {
  struct Case {
    // The same rule with a fixed count of 20, so the numbers don't move when layouts are added:
    // level 39 gives 39 % 20 + 1 = 20, and level 100 gives 1.
    int level, key;
  } cases[] = {{1, 1}, {2, 2}, {19, 19}, {20, 1}, {21, 2}, {39, 20}, {40, 1}, {41, 2}, {59, 20}, {100, 1}};
  for (const Case& c : cases)
    EXPECT_EQ(LevelProgressService::LayoutKeyForLevel(c.level, 20), c.key) << "level " << c.level;
  // With no layouts loaded the level is its own key, which then finds nothing.
  EXPECT_EQ(LevelProgressService::LayoutKeyForLevel(25, 0), 25);
}

TEST_F(GameServiceTest, MissingLayoutIsNoneAndLogged) {
  // 0 is below the layout count and so is its own key, but the ids start at 1. The result is a
  // null pointer, not a fallback to some other layout.
  store().SetInt(stored_key::kCurLevel, 0);
  LogCapture log;
  EXPECT_EQ(levels().GetCurLevelInfo(), nullptr);
  EXPECT_TRUE(log.Contains("level layout 0 is not among the levels"));
}

TEST_F(GameServiceTest, LevelListenersAreToldOnRegistrationAndEverySet) {
  std::vector<std::string> calls;
  levels().SetCurLevel(4);
  // Each listener appends its letter and the level it was told.
  levels().LevelAddListener([&](int v) { calls.push_back(std::to_string(v).insert(0, 1, 'a')); });
  levels().LevelAddListener([&](int v) { calls.push_back(std::to_string(v).insert(0, 1, 'b')); });
  // Registering the second listener calls the whole list, so the first one hears 4 again before
  // the second hears it once.
  EXPECT_EQ(calls, (std::vector<std::string>{"a4", "a4", "b4"}));
  calls.clear();
  levels().SetCurLevel(4);  // unchanged: still told
  EXPECT_EQ(calls, (std::vector<std::string>{"a4", "b4"}));
  EXPECT_FALSE(store().HasKey(stored_key::kCurLevel));  // the level is not stored here
}

TEST_F(GameServiceTest, BuildingABoardTellsTheLevelListeners) {
  int shown = 0;
  levels().LevelAddListener([&](int v) { shown = v; });
  // Writing to the store tells nobody, and at registration the level was still 0, so a 7 can only
  // arrive through GetCurLevelInfo.
  store().SetInt(stored_key::kCurLevel, 7);
  levels().GetCurLevelInfo();
  EXPECT_EQ(shown, 7);
}

// ---------------------------------------------------------------- time texts

TEST(GameServiceTimeTexts, FullAndCountDownForms) {
  // Fractions of a second are cut, not rounded: 59.9 stays at 59. The full form lets hours grow
  // past two digits, while the countdown drops them, so 3725 seconds (1 h 2 min 5 s) shows "02:05"
  // and a full hour shows "00:00".
  struct Case {
    float seconds;
    const char* full;
    const char* countdown;
  } cases[] = {
      {0, "00:00:00", "00:00"},       {59, "00:00:59", "00:59"},    {60, "00:01:00", "01:00"},
      {120, "00:02:00", "02:00"},     {3599, "00:59:59", "59:59"},  {3600, "01:00:00", "00:00"},
      {3725, "01:02:05", "02:05"},    {59.9f, "00:00:59", "00:59"}, {86399, "23:59:59", "59:59"},
      {360000, "100:00:00", "00:00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GameService::GetDateTimeFromTotalSeconds(c.seconds), c.full) << c.seconds;
    EXPECT_EQ(GameService::GetCountDownTimeFromTotalSeconds(c.seconds), c.countdown) << c.seconds;
  }
}

// ---------------------------------------------------------------- damaged data assets

class GameServiceAssetsTest : public GameServiceTest {
 protected:
  // A World whose Data/ holds the given LevelData text and the real GameResources.
  void UseLevelData(const std::string& levelDataJson) {
    namespace fs = std::filesystem;
    fs::path root = fs::path(dataFolder.path()) / "assets";
    // An ofstream creates no folders, so Data must exist before the file is opened.
    fs::create_directories(root / "Data");
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // restart reads it.
    std::ofstream(root / "Data" / "LevelData.json") << levelDataJson;
    // copy_file throws when the target already exists, so a test can call UseLevelData only once
    // per data folder.
    fs::copy_file(fs::path(DG_SOURCE_DIR) / "assets/Data/GameResources.json", root / "Data/GameResources.json");
    RestartGame(root.string());
  }
};

TEST_F(GameServiceAssetsTest, DuplicateAndBrokenLayoutsAreLoggedAndSkipped) {
  UseLevelData(R"({"_LevelProperties": [
      {"LevelID": "1", "LevelInfo": "1-2-3-4-7-7-7-7-7-7-7-7-7-7-7-6"},
      {"LevelID": "1", "LevelInfo": "5-5-5-5-5-5-5-5-5-5-5-5-5-5-5-1"},
      {"LevelID": "2", "LevelInfo": "1-2-x-4"},
      {"LevelID": "three", "LevelInfo": "1"}]})");
  // Opened before the first levels() call after the restart, so that the messages from loading the
  // layouts are caught.
  LogCapture log;
  ASSERT_EQ(levels().Layouts().size(), 1u);
  // The first cell tells the two entries apart: the kept one begins with 1, the duplicate with 5.
  EXPECT_EQ(levels().Layouts().at(1)[0], 1);  // the first layout with id 1 stays
  EXPECT_TRUE(log.Contains("LevelID 1 appears twice"));
  // One bad piece drops the whole entry; no shortened layout 2 is left behind.
  EXPECT_TRUE(log.Contains("level 2: LevelInfo \"1-2-x-4\""));
  EXPECT_TRUE(log.Contains("LevelID \"three\""));
}

TEST_F(GameServiceAssetsTest, MissingLevelAssetLeavesNoLayouts) {
  UseLevelData("not json");
  LogCapture log;
  EXPECT_TRUE(levels().Layouts().empty());
  EXPECT_TRUE(log.Contains("Data/LevelData"));
  // With a layout count of 0, level 1 is its own key and finds nothing, so callers must be ready
  // for a null pointer even on a fresh install.
  EXPECT_EQ(levels().GetCurLevelInfo(), nullptr);
}

TEST(GameDataParsing, LevelInfoText) {
  EXPECT_EQ(ParseLevelInfo("1-6-0-7"), (std::vector<int>{1, 6, 0, 7}));
  EXPECT_EQ(ParseLevelInfo("12"), (std::vector<int>{12}));
  // The dash only separates, so a negative number can't be written. One bad piece refuses the
  // whole text, and an empty text is refused too instead of giving an empty layout.
  EXPECT_EQ(ParseLevelInfo("-1-2"), std::nullopt);  // an empty piece
  EXPECT_EQ(ParseLevelInfo("1--2"), std::nullopt);
  EXPECT_EQ(ParseLevelInfo("1-2-"), std::nullopt);
  EXPECT_EQ(ParseLevelInfo(""), std::nullopt);
  EXPECT_EQ(ParseLevelInfo("1-2a"), std::nullopt);
}

TEST(GameDataParsing, RecordsNameWhatIsWrong) {
  std::string error;
  EXPECT_FALSE(LevelDataFromJson(nlohmann::json::parse(R"({"_LevelProperties": 3})"), &error));
  EXPECT_NE(error.find("_LevelProperties"), std::string::npos);
  EXPECT_FALSE(UpgradeDataFromJson(nlohmann::json::parse(R"({"_LevelProperties": [{"ProfitStandard": 1}]})"), &error));
  EXPECT_NE(error.find("_LevelProperties[0]"), std::string::npos);
  // The index in the message counts from 0: "a" at 0 is fine, the number at 1 is the one named.
  EXPECT_FALSE(GameResourcesFromJson(nlohmann::json::parse(R"({"ExchangeSprites": ["a", 2]})"), &error));
  EXPECT_NE(error.find("ExchangeSprites[1]"), std::string::npos);
}

TEST(GameDataParsing, NumbersBeyondThirtyTwoBitsAreRefusedNotWrapped) {
  // Wrapped, 4294967298 would be a price of 2 diamonds.
  for (const char* text : {R"({"_LevelProperties": [{"ProfitStandard": 1, "UpgradeStandard": 4294967298}]})",
                           R"({"_LevelProperties": [{"ProfitStandard": -2147483649, "UpgradeStandard": 5}]})",
                           R"({"_LevelProperties": [{"ProfitStandard": 1.5, "UpgradeStandard": 5}]})"}) {
    std::string error;
    // The second text is one below the smallest 32-bit int, and the third has a fraction, which is
    // refused and not cut to 1.
    EXPECT_FALSE(UpgradeDataFromJson(nlohmann::json::parse(text), &error)) << text;
    EXPECT_NE(error.find("Data/UpgradeData: _LevelProperties[0]"), std::string::npos) << error;
  }
  std::string error;
  // The largest 32-bit int is still accepted, and so is a cost of 0.
  auto edge = UpgradeDataFromJson(
      nlohmann::json::parse(R"({"_LevelProperties": [{"ProfitStandard": 2147483647, "UpgradeStandard": 0}]})"), &error);
  ASSERT_TRUE(edge) << error;
  EXPECT_EQ(edge->LevelProperties_[0].ProfitStandard, 2147483647);
}

TEST(GameDataParsing, LevelEntriesNeedBothTexts) {
  std::string error;
  // An unknown key such as Note is ignored. The texts are handed on as they are; making numbers of
  // them is a later step.
  auto good = LevelDataFromJson(
      nlohmann::json::parse(R"({"_LevelProperties": [{"LevelID": "3", "LevelInfo": "1-0", "Note": 1}]})"), &error);
  ASSERT_TRUE(good) << error;
  EXPECT_EQ(good->LevelProperties_[0].LevelID, "3");
  EXPECT_EQ(good->LevelProperties_[0].LevelInfo, "1-0");
  // A number in place of the id text, a null and an entry that is no object all get the same
  // message.
  for (const char* text :
       {R"({"_LevelProperties": [{"LevelID": 3, "LevelInfo": "1-0"}]})",
        R"({"_LevelProperties": [{"LevelID": "3", "LevelInfo": null}]})", R"({"_LevelProperties": ["3"]})"}) {
    EXPECT_FALSE(LevelDataFromJson(nlohmann::json::parse(text), &error)) << text;
    EXPECT_NE(error.find("_LevelProperties[0] must hold the texts"), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace dg
