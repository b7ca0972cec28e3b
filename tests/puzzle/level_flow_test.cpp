// Around the board: skip, restart and home with their diamond take-backs and top-up, when
// the board is built, the start menu, the level-select list and the level-complete panel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/game_manager.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/store/key_value_store.h"
#include "platform/ui/text.h"
#include "puzzle/board_control.h"
#include "puzzle/board_item.h"
#include "puzzle/path_rules.h"
#include "puzzle/path_solver.h"
#include "puzzle/puzzle_fixture.h"
#include "screens/ui_manager.h"
#include "services/game_service.h"
#include "services/player_service.h"

namespace dg::testing {
namespace {

// A 1, three diamonds, then plain cells.
constexpr char kThreeDiamonds[] = "1-6-6-6-7-7-7-7-7-7-7-7-7-7-7-7";
constexpr int kClick = 1;

class LevelFlowTest : public PuzzleTest {
 protected:
  void Start(bool serverSwitch = true) {
    store().SetInt("diamond", 10);
    Boot(serverSwitch);
    Play();
    ClearSounds();
  }
  std::string DiamondText() { return TextAt(kMain + "/UPBG/DiamondShow/Diamond"); }
  UIManager& panels() { return *UIManager::Instance(); }
  // The board shows layout `level` of the shipped data, with an empty path.
  void ExpectBoardShowsLayout(int level) {
    const std::vector<int>& values = game().LevelInfo.at(level);
    path_rules::LevelLayout layout = path_rules::LayoutFromValues(values);
    for (int id = 1; id <= 16; ++id) {
      EXPECT_EQ(Cell(id).GridType, layout.cells[id - 1].type) << "layout " << level << ", cell " << id;
      EXPECT_EQ(Cell(id).NumberPoint, layout.cells[id - 1].numberPoint) << "layout " << level << ", cell " << id;
    }
    EXPECT_TRUE(PathIds().empty());
  }
  // Finishes whatever layout is on the board with the solver's first path.
  void FinishBoard();
};

struct SkipCase {
  int picked;
  int expectedDiamonds;
};

class SkipTest : public LevelFlowTest, public ::testing::WithParamInterface<SkipCase> {};

TEST_P(SkipTest, APaidSkipTopsTheAttemptUpToTheLevelsDiamonds) {
  Start();
  UseLayout(kThreeDiamonds);
  std::vector<int> path{1};
  for (int i = 0; i < GetParam().picked; ++i) path.push_back(2 + i);
  Drag(path);
  ASSERT_EQ(wallet().DiamondNum(), 10 + GetParam().picked);
  VideoReady();
  ASSERT_TRUE(Press(kMain + "/SkipLevel"));
  EXPECT_EQ(Played(kClick), 1);
  EXPECT_EQ(CurrentState(), State::GameState) << "nothing happens before the reward";
  WatchVideo();
  EXPECT_EQ(wallet().DiamondNum(), GetParam().expectedDiamonds);
  EXPECT_EQ(store().GetInt("diamond"), GetParam().expectedDiamonds);
  EXPECT_EQ(store().GetInt("curlevel"), 2) << "the skipped level counts as completed";
  EXPECT_EQ(wallet().TempLevelDiamondNum, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, SkipTest,
                         ::testing::Values(SkipCase{1, 13},   // 1 of 3 picked up: all 3 paid
                                           SkipCase{0, 10}));  // none picked up: none paid

TEST_F(LevelFlowTest, ASkipWithoutAVideoChangesNothing) {
  Start();
  UseLayout(kThreeDiamonds);
  Drag({1, 2});
  ASSERT_TRUE(Press(kMain + "/SkipLevel"));
  Advance(6);  // past the ad-wait overlay's one retry
  EXPECT_EQ(wallet().DiamondNum(), 11);
  EXPECT_EQ(CurrentState(), State::GameState);
  EXPECT_EQ(store().GetInt("curlevel", 1), 1);
  EXPECT_EQ(PathIds(), (std::vector<int>{1, 2})) << "the level goes on";
}

TEST_F(LevelFlowTest, RestartTakesTheDiamondsBackAndRebuildsTheLevel) {
  Start();
  UseLayout(kThreeDiamonds);
  Drag({1, 2, 3});
  ASSERT_EQ(wallet().DiamondNum(), 12);
  ASSERT_EQ(DiamondText(), "10+2");
  ASSERT_TRUE(Press(kBoard + "/Restart"));
  EXPECT_EQ(Played(kClick), 1);
  EXPECT_EQ(wallet().DiamondNum(), 10);
  EXPECT_EQ(store().GetInt("diamond"), 10);
  EXPECT_EQ(wallet().TempLevelDiamondNum, 0);
  EXPECT_EQ(DiamondText(), "10") << "the display drops its pending part at once";
  EXPECT_TRUE(PathIds().empty());
  EXPECT_EQ(Lines(), 0);
  Step();
  EXPECT_EQ(Find(kBoard + "/LineParent")->childCount(), 0) << "the old segments are gone";
  for (int id : {2, 3, 4}) {
    EXPECT_EQ(Cell(id).GridType, GridType::Diamond_GetN) << "cell " << id;
    EXPECT_TRUE(Find(CellPath(id) + "/DiamondBg/Diamond")->activeInHierarchy()) << "cell " << id;
  }
  Drag({1, 2});
  EXPECT_EQ(wallet().DiamondNum(), 11) << "its diamonds can be picked up again";
}

TEST_F(LevelFlowTest, HomeTakesTheDiamondsBackButKeepsThePath) {
  Start();
  UseLayout(kThreeDiamonds);
  Drag({1, 2, 3});
  ASSERT_TRUE(Press(kBoard + "/Home"));
  EXPECT_EQ(Played(kClick), 1);
  EXPECT_EQ(CurrentState(), State::MenuState);
  EXPECT_TRUE(Find("/Canvas/Menu")->activeSelf());
  EXPECT_EQ(wallet().DiamondNum(), 10);
  EXPECT_EQ(wallet().TempLevelDiamondNum, 0);
  EXPECT_EQ(PathIds(), (std::vector<int>{1, 2, 3}));

  ASSERT_TRUE(Press("/Canvas/Menu/Start"));
  Step();
  EXPECT_EQ(CurrentState(), State::GameState);
  EXPECT_EQ(PathIds(), (std::vector<int>{1, 2, 3})) << "play resumes on the same board";
  Drag({2, 1, 2, 3});
  EXPECT_EQ(PathIds(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(wallet().DiamondNum(), 10) << "the passed diamond cells stay picked up until a rebuild";
}

// ---- When the board is built ----

void LevelFlowTest::FinishBoard() {
  // The cells' kinds are the level codes again (a number cell's code is its number).
  std::vector<int> values;
  for (int id = 1; id <= 16; ++id) {
    const BoardItem& c = Cell(id);
    values.push_back(c.GridType == GridType::Number ? c.NumberPoint : static_cast<int>(c.GridType));
  }
  SolveReport solved = SolveLevel(path_rules::LayoutFromValues(values));
  ASSERT_FALSE(solved.examples.empty()) << "the board on screen cannot be finished";
  Drag(solved.examples.front());
  ASSERT_NE(CurrentState(), State::MenuState);
}

TEST_F(LevelFlowTest, TheGameStartsOnTheStoredLevelsBoard) {
  store().SetInt("curlevel", 3);
  Start();
  ExpectBoardShowsLayout(3);
  EXPECT_EQ(board().builtLevel(), 3);
  EXPECT_EQ(TextAt(kMain + "/LevelBG/LevelNum"), "LEVEL 3");
}

TEST_F(LevelFlowTest, WithTheSwitchOffTheNextLevelIsOnTheBoardRightAfterCompletion) {
  Start(/*serverSwitch=*/false);
  ExpectBoardShowsLayout(1);
  FinishBoard();
  EXPECT_EQ(CurrentState(), State::GameState) << "straight on to the next level";
  EXPECT_EQ(store().GetInt("curlevel"), 2);
  Step();
  ExpectBoardShowsLayout(2);
  EXPECT_EQ(TextAt(kMain + "/LevelBG/LevelNum"), "LEVEL 2");
  EXPECT_EQ(Find(kBoard + "/LineParent")->childCount(), 0);
}

// With the switch off the game is back in play within the same step that finished the
// level; offers reaching the finished board before it is rebuilt (a finger still moving
// in the same frame) must not finish it a second time.
TEST_F(LevelFlowTest, AFinishedBoardTakesNoMoreOffersUntilTheNextBuild) {
  Start(/*serverSwitch=*/false);
  UseLayout("1-7-5-5-7-7-5-5-5-5-5-5-5-5-5-5");  // 1 → 2 → 6 → 5 finishes
  Drag({1, 2, 6});
  board().NextAreaCheck(&Cell(5));
  ASSERT_EQ(store().GetInt("curlevel"), 2);
  ASSERT_EQ(CurrentState(), State::GameState);
  board().NextAreaCheck(&Cell(6));  // would undo 5
  board().NextAreaCheck(&Cell(5));  // and finish again
  EXPECT_EQ(store().GetInt("curlevel"), 2) << "one finished board counts once";
  EXPECT_EQ(PathIds(), (std::vector<int>{1, 2, 6, 5}));
  Step();
  ExpectBoardShowsLayout(2);
  EXPECT_FALSE(board().levelComplete()) << "the new board takes offers again";
}

TEST_F(LevelFlowTest, BetweenLevelsTheFinishedPathStaysUntilPlayResumes) {
  Start();
  FinishBoard();
  ASSERT_EQ(CurrentState(), State::MidfieldState);
  Advance(3);
  EXPECT_EQ(PathIds().size() + static_cast<size_t>(board().ObstaclesCount), 16u)
      << "the finished board stays behind the reward panel";
  GameManager::Instance()->ChangeState(State::GameState);  // the reward panel closes
  Step();
  ExpectBoardShowsLayout(2);
}

TEST_F(LevelFlowTest, ASkippedLevelIsFollowedByTheNextBoard) {
  Start(/*serverSwitch=*/false);
  VideoReady();
  ASSERT_TRUE(Press(kMain + "/SkipLevel"));
  WatchVideo();
  Step();
  ExpectBoardShowsLayout(2);
}

TEST_F(LevelFlowTest, LeavingTheInterludeForTheMenuBuildsTheNextBoardBehindIt) {
  Start();
  FinishBoard();
  GameManager::Instance()->ChangeState(State::MenuState);  // the level-complete panel's "Home"
  Step();
  ExpectBoardShowsLayout(2);
  ASSERT_TRUE(Press("/Canvas/Menu/Start"));
  Step();
  ExpectBoardShowsLayout(2);
}

TEST_F(LevelFlowTest, TheTwentiethLevelUsesTheFirstLayoutAgain) {
  store().SetInt("curlevel", 19);
  Start(/*serverSwitch=*/false);
  ExpectBoardShowsLayout(19);
  FinishBoard();
  Step();
  ExpectBoardShowsLayout(1);
  EXPECT_EQ(TextAt(kMain + "/LevelBG/LevelNum"), "LEVEL 20");
}

}  // namespace
}  // namespace dg::testing
