// The path rules and the solver on their own, without the engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "puzzle/path_model.h"
#include "puzzle/path_rules.h"
#include "puzzle/path_solver.h"
#include "services/game_data.h"

#include <nlohmann/json.hpp>

namespace dg {
namespace {

using path_rules::CellFacts;
using path_rules::OfferOutcome;

path_rules::LevelLayout Layout(const std::string& info) {
  std::optional<std::vector<int>> values = ParseLevelInfo(info);
  EXPECT_TRUE(values.has_value()) << info;
  return path_rules::LayoutFromValues(values.value_or(std::vector<int>{}));
}

TEST(PathRules, NeighboursDifferByOneOrFourIncludingTheRowWrap) {
  struct Case {
    int a, b;
    bool adjacent, wrap;
  } cases[] = {
      {1, 2, true, false},  {2, 1, true, false}, {1, 5, true, false},   {5, 1, true, false},  {4, 5, true, true},
      {5, 4, true, true},   {8, 9, true, true},  {12, 13, true, true},  {1, 6, false, false}, {1, 3, false, false},
      {6, 6, false, false}, {3, 7, true, false}, {16, 12, true, false}, {1, 9, false, false}, {15, 16, true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(path_rules::Adjacent(c.a, c.b), c.adjacent) << c.a << " and " << c.b;
    EXPECT_EQ(path_rules::IsRowWrap(c.a, c.b), c.wrap) << c.a << " and " << c.b;
  }
}

TEST(PathRules, LevelValuesSetUpCellsAndCounts) {
  struct Case {
    int value;
    GridType type;
    int number;
  } cases[] = {
      {1, GridType::Number, 1},       {4, GridType::Number, 4},       {5, GridType::Obstacles, 0},
      {6, GridType::Diamond_GetN, 0}, {7, GridType::Diamond_GetY, 0}, {0, GridType::Empty, 0},
      {-3, GridType::Empty, 0},       {8, GridType::Empty, 0},        {99, GridType::Empty, 0},
  };
  for (const Case& c : cases) {
    path_rules::CellSetup cell = path_rules::CellFromLevelValue(c.value);
    EXPECT_EQ(cell.type, c.type) << "value " << c.value;
    EXPECT_EQ(cell.numberPoint, c.number) << "value " << c.value;
  }
  path_rules::LevelLayout layout = Layout("1-2-6-6-5-7-0-9-7-7-7-7-7-7-5-3-6-6");
  EXPECT_EQ(layout.cells.size(), 16u) << "values beyond the board are ignored";
  EXPECT_EQ(layout.maxProcessCount, 5) << "three numbers and two diamonds on the board";
  EXPECT_EQ(layout.diamonds, 2);
  EXPECT_EQ(layout.obstaclesCount, 2);
  EXPECT_EQ(layout.missingValues, 0);
  EXPECT_EQ(Layout("1-7-7").missingValues, 13) << "a short record leaves the rest empty";
}

TEST(PathRules, JudgingAnOffer) {
  CellFacts end{6, GridType::Diamond_GetY, 0, true};
  struct Case {
    const char* what;
    CellFacts offered;
    int cur;
    OfferOutcome expected;
  } cases[] = {
      {"plain neighbour", {7, GridType::Diamond_GetY, 0, false}, 1, OfferOutcome::Step},
      {"diamond neighbour", {2, GridType::Diamond_GetN, 0, false}, 1, OfferOutcome::Step},
      {"next number", {10, GridType::Number, 2, false}, 1, OfferOutcome::Step},
      {"same number", {10, GridType::Number, 1, false}, 1, OfferOutcome::Ignore},
      {"number too high", {10, GridType::Number, 3, false}, 1, OfferOutcome::Ignore},
      {"lower number", {10, GridType::Number, 1, false}, 2, OfferOutcome::Ignore},
      {"obstacle", {5, GridType::Obstacles, 0, false}, 1, OfferOutcome::Ignore},
      {"empty", {5, GridType::Empty, 0, false}, 1, OfferOutcome::Ignore},
      {"occupied neighbour", {2, GridType::Diamond_GetY, 0, true}, 1, OfferOutcome::BackTrack},
      {"the end itself", {6, GridType::Diamond_GetY, 0, true}, 1, OfferOutcome::Ignore},
      {"not a neighbour", {8, GridType::Diamond_GetY, 0, false}, 1, OfferOutcome::Ignore},
      {"occupied, not a neighbour", {1, GridType::Number, 1, true}, 1, OfferOutcome::Ignore},
  };
  for (const Case& c : cases) EXPECT_EQ(path_rules::JudgeOffer(&end, c.offered, c.cur), c.expected) << c.what;
  // An empty path starts only on the 1, wherever it is.
  EXPECT_EQ(path_rules::JudgeOffer(nullptr, {9, GridType::Number, 1, false}, 0), OfferOutcome::Start);
  EXPECT_EQ(path_rules::JudgeOffer(nullptr, {9, GridType::Number, 2, false}, 0), OfferOutcome::Ignore);
  EXPECT_EQ(path_rules::JudgeOffer(nullptr, {9, GridType::Diamond_GetY, 0, false}, 0), OfferOutcome::Ignore);
}

TEST(PathModel, BackTracksFromAnyOccupiedNeighbourAndPaysEachDiamondOnce) {
  PathModel m(Layout("1-6-7-7-7-7-7-7-7-7-7-7-7-7-7-7"));
  for (int id : {1, 2, 3, 7, 6}) m.OfferCell(id);
  EXPECT_EQ(m.path(), (std::vector<int>{1, 2, 3, 7, 6}));
  EXPECT_EQ(m.OfferCell(2), OfferOutcome::BackTrack) << "2 is four away from the end 6";
  EXPECT_EQ(m.path(), (std::vector<int>{1, 2, 3, 7}));
  EXPECT_EQ(m.diamondsPaid(), 1);
  m.OfferCell(3);
  m.OfferCell(2);
  m.OfferCell(1);
  EXPECT_EQ(m.path(), (std::vector<int>{1}));
  EXPECT_EQ(m.OfferCell(2), OfferOutcome::Step);
  EXPECT_EQ(m.diamondsPaid(), 1) << "the diamond was already picked up";
}

TEST(PathSolver, CountsSolutionsAndFindsRowWrapOnlyLevels) {
  struct Case {
    const char* info;
    int64_t solutions;
    int64_t withoutWrap;
    bool solvable, needsWrap;
  } cases[] = {
      // 1 then a diamond, the rest blocked: one way.
      {"1-6-5-5-5-5-5-5-5-5-5-5-5-5-5-5", 1, 1, true, false},
      // The only neighbour of the 1 is across the row end.
      {"5-5-5-1-7-5-5-5-5-5-5-5-5-5-5-5", 1, 0, true, true},
      // Only the 1 is open: completion is tested on forward steps only.
      {"1-5-5-5-5-5-5-5-5-5-5-5-5-5-5-5", 0, 0, false, false},
      // An Empty cell can never be entered.
      {"1-0-7-7-7-7-7-7-7-7-7-7-7-7-7-7", 0, 0, false, false},
      // Numbers out of reach in order.
      {"1-3-5-5-2-5-5-5-5-5-5-5-5-5-5-5", 0, 0, false, false},
      // A 2 x 2 corner: 1 → 2 → 6 → 5, or 1 → 5 → 6 → 2.
      {"1-7-5-5-7-7-5-5-5-5-5-5-5-5-5-5", 2, 2, true, false},
  };
  for (const Case& c : cases) {
    SolveReport r = SolveLevel(Layout(c.info), 5);
    EXPECT_EQ(r.solutions, c.solutions) << c.info;
    EXPECT_EQ(r.solutionsWithoutWrap, c.withoutWrap) << c.info;
    EXPECT_EQ(r.solvable(), c.solvable) << c.info;
    EXPECT_EQ(r.needsRowWrap(), c.needsWrap) << c.info;
    EXPECT_EQ(static_cast<int64_t>(r.examples.size()), std::min<int64_t>(c.solutions, 5)) << c.info;
    for (const auto& path : r.examples) {
      PathModel replay(Layout(c.info));
      for (int id : path) replay.OfferCell(id);
      EXPECT_TRUE(replay.completed()) << c.info << ": an example path must finish the level";
    }
  }
}

TEST(PathSolver, DifficultyIsTheRandomPlayersChanceInBits) {
  // One forced way: every random choice wins.
  EXPECT_DOUBLE_EQ(SolveLevel(Layout("1-6-5-5-5-5-5-5-5-5-5-5-5-5-5-5")).difficultyBits(), 0.0);
  // The 2 x 2 corner: both first choices win.
  EXPECT_DOUBLE_EQ(SolveLevel(Layout("1-7-5-5-7-7-5-5-5-5-5-5-5-5-5-5")).randomWinChance, 1.0);
  // From the 1 the player goes down (then the only way on finishes) or right (stuck either
  // way): one chance in two.
  SolveReport r = SolveLevel(Layout("1-7-7-5-7-7-5-5-5-5-5-5-5-5-5-5"));
  EXPECT_EQ(r.solutions, 1);
  EXPECT_EQ(r.examples.front(), (std::vector<int>{1, 5, 6, 2, 3}));
  EXPECT_DOUBLE_EQ(r.randomWinChance, 0.5);
  EXPECT_DOUBLE_EQ(r.difficultyBits(), 1.0);
  EXPECT_TRUE(std::isinf(SolveLevel(Layout("1-5-5-5-5-5-5-5-5-5-5-5-5-5-5-5")).difficultyBits()));
}

TEST(PathHint, MarksTheNextCellsOfAFinishOrTheCellToBackUpTo) {
  // The only finish is 1 → 5 → 6 → 2 → 3.
  const char* level = "1-7-7-5-7-7-5-5-5-5-5-5-5-5-5-5";
  using Kind = PathHint::Kind;
  struct Case {
    std::vector<int> drawn;
    Kind kind;
    std::vector<int> cells;
  } cases[] = {
      {{}, Kind::Next, {1, 5, 6}},         // before the first touch the 1 comes first
      {{1}, Kind::Next, {5, 6, 2}},        //
      {{1, 5, 6, 2}, Kind::Next, {3}},     // fewer than three left
      {{1, 2}, Kind::BackUp, {1}},         // a wrong first step: back to the 1
      {{1, 2, 6, 5}, Kind::BackUp, {1}},   // stuck with 3 left over
      {{1, 5, 6, 7}, Kind::Next, {2, 3}},  // 7 is an obstacle: the board never holds it
  };
  for (const Case& c : cases) {
    PathHint hint = HintForPath(Layout(level), c.drawn);
    EXPECT_EQ(hint.kind, c.kind) << ::testing::PrintToString(c.drawn);
    EXPECT_EQ(hint.cells, c.cells) << ::testing::PrintToString(c.drawn);
  }
  // Nothing to show on a level that cannot be finished.
  EXPECT_EQ(HintForPath(Layout("1-5-5-5-5-5-5-5-5-5-5-5-5-5-5-5"), {}).kind, Kind::None);
  EXPECT_EQ(HintForPath(Layout("1-5-5-5-5-5-5-5-5-5-5-5-5-5-5-5"), {1}).kind, Kind::None);
}

TEST(PathHint, BacksUpAsLittleAsPossible) {
  // An open 2 × 3 corner (1 2 3 over 5 6 7). After 1 → 2 → 6 → 5 the 3 and the 7 are cut
  // off; undoing the 5 does not help (6 → 7 → 3 leaves the 5), undoing the 6 does
  // (2 → 3 → 7 → 6 → 5), so the hint backs up to the 2, not all the way to the 1.
  const char* level = "1-7-7-5-7-7-7-5-5-5-5-5-5-5-5-5";
  PathHint hint = HintForPath(Layout(level), {1, 2, 6, 5});
  EXPECT_EQ(hint.kind, PathHint::Kind::BackUp);
  EXPECT_EQ(hint.cells, (std::vector<int>{2}));
  hint = HintForPath(Layout(level), {1, 2});
  EXPECT_EQ(hint.kind, PathHint::Kind::Next);
  EXPECT_EQ(hint.cells, (std::vector<int>{3, 7, 6}));
}

// Pressing the hint again and again finishes every shipped level, on a path without a row
// wrap wherever the level has one; a wrong step is always answered with a cell on the path
// from which the hint goes on.
TEST(PathHint, FollowingTheHintFinishesEveryShippedLevel) {
  std::ifstream in(std::filesystem::path(DG_SOURCE_DIR) / "assets/Data/LevelData.json");
  std::stringstream text;
  text << in.rdbuf();
  std::string error;
  std::optional<LevelData> data = LevelDataFromJson(nlohmann::json::parse(text.str(), nullptr, false, true), &error);
  ASSERT_TRUE(data.has_value()) << error;
  ASSERT_FALSE(data->LevelProperties_.empty());
  for (const LevelProperty& p : data->LevelProperties_) {
    path_rules::LevelLayout layout = Layout(p.LevelInfo);
    SolveReport report = SolveLevel(layout);
    PathModel model(layout);
    std::vector<int> drawn;
    while (!model.completed()) {
      PathHint hint = HintForPath(layout, drawn);
      ASSERT_EQ(hint.kind, PathHint::Kind::Next) << p.LevelID;
      ASSERT_FALSE(hint.cells.empty()) << p.LevelID;
      for (int id : hint.cells) {
        OfferOutcome outcome = model.OfferCell(id);
        ASSERT_TRUE(outcome == OfferOutcome::Start || outcome == OfferOutcome::Step) << p.LevelID << " cell " << id;
      }
      drawn = model.path();
    }
    if (report.solutionsWithoutWrap > 0) {
      for (size_t i = 1; i < drawn.size(); ++i)
        EXPECT_FALSE(path_rules::IsRowWrap(drawn[i - 1], drawn[i])) << p.LevelID;
    }

    // Every dead end the level has: back up to a cell on the path, and the hint goes on from there.
    PathModel wrong(layout);
    for (int id = 1; id <= wrong.cellCount() && wrong.path().size() < 2; ++id) wrong.OfferCell(id);
    std::vector<int> start = wrong.path();
    PathHint fromStart = HintForPath(layout, start);
    if (fromStart.kind == PathHint::Kind::BackUp) {
      ASSERT_EQ(fromStart.cells.size(), 1u) << p.LevelID;
      auto at = std::find(start.begin(), start.end(), fromStart.cells.front());
      ASSERT_NE(at, start.end()) << p.LevelID;
      std::vector<int> kept(start.begin(), at + 1);
      EXPECT_EQ(HintForPath(layout, kept).kind, PathHint::Kind::Next) << p.LevelID;
    }
  }
}

}  // namespace
}  // namespace dg
