// The path rules and the solver on their own, without the engine.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "puzzle/path_model.h"
#include "puzzle/path_rules.h"
#include "puzzle/path_solver.h"
#include "services/game_data.h"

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

}  // namespace
}  // namespace dg
