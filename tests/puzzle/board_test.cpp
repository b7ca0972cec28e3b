// The puzzle board as the player meets it: the game scene, a finger on the cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "flow/game_states.h"
#include "panels/panel_manager.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/drivers/store/key_value_store.h"
#include "platform/engine/ui/image.h"
#include "platform/engine/ui/text.h"
#include "puzzle/board_control.h"
#include "puzzle/board_item.h"
#include "puzzle/path_model.h"
#include "puzzle/path_rules.h"
#include "puzzle/puzzle_fixture.h"
#include "services/level_progress.h"
#include "services/game_data.h"
#include "services/game_service.h"
#include "services/player_service.h"

namespace dg::testing {
namespace {

// Every cell plain except the ones a test names.
constexpr char kOneAtStart[] = "1-7-7-7-7-7-7-7-7-7-7-7-7-7-7-7";
// A snake over the whole board: 1-2-3-4-8-7-6-5-9-10-11-12-16-15-14-13.
const std::vector<int> kSnake{1, 2, 3, 4, 8, 7, 6, 5, 9, 10, 11, 12, 16, 15, 14, 13};

// Each test starts from a booted game already in play. The sounds made on the way there are
// dropped, so a count from Played covers only what the test itself does. Tests then put up their
// own board with UseLayout, where the nth code in the string belongs to cell n, counted row by row
// in a four by four grid.
class BoardTest : public PuzzleTest {
 protected:
  void SetUp() override {
    Boot();
    Play();
    ClearSounds();
  }
};

TEST_F(BoardTest, PressingAnythingButTheOneDoesNothing) {
  // The 1 sits on cell 7. The other cells cover a diamond on 2, the number 2 on 3, an obstacle on
  // 4 and plain cells, so each kind is tried as a first press.
  UseLayout("7-6-2-5-7-7-1-7-7-7-7-7-7-7-7-7");
  for (int id = 1; id <= 16; ++id) {
    // Cell 7 is left for last because its press would begin a path, and the path would then no
    // longer be empty for the cells after it.
    if (id == 7) continue;
    Drag({id});
    EXPECT_TRUE(PathIds().empty()) << "a press on cell " << id;
  }
  Drag({7});
  EXPECT_EQ(PathIds(), std::vector<int>{7});
  EXPECT_EQ(board().CurNumberPoint, 1);
  EXPECT_TRUE(Find(CellPath(7) + "/Mask")->activeSelf()) << "the start cell shows the path mask";
  EXPECT_EQ(Lines(), 0) << "the start draws no line";
  EXPECT_EQ(Played(BoardControl::kStepSound), 0) << "and plays no sound";
}

TEST_F(BoardTest, RowEndToRowStartIsAStepWithADiagonalSegment) {
  UseLayout("7-7-7-1-7-7-7-7-7-7-7-7-7-7-7-7");
  // Two cells are neighbours when their ids differ by 1 or 4. Cells 4 and 5 lie at opposite ends
  // of two rows, yet 5 - 4 = 1 makes the move legal.
  Drag({4, 5});
  EXPECT_EQ(PathIds(), (std::vector<int>{4, 5}));
  ASSERT_EQ(Lines(), 1);
  EXPECT_EQ(Played(BoardControl::kStepSound), 1);

  UseLayout(kOneAtStart);
  Drag({1, 6});
  EXPECT_EQ(PathIds(), std::vector<int>{1}) << "1 and 6 differ by 5";
  EXPECT_EQ(Lines(), 0);
}

// Each segment starts on the cell it leaves and points at the cell it enters, whatever
// the direction, the row wrap included; its length is the distance plus 25.
TEST_F(BoardTest, SegmentsPointFromCellToCell) {
  struct Step {
    const char* layout;
    int from, to;
  } steps[] = {
      {"7-1-7-7-7-7-7-7-7-7-7-7-7-7-7-7", 2, 3},  // right
      {"7-1-7-7-7-7-7-7-7-7-7-7-7-7-7-7", 2, 1},  // left
      {"7-1-7-7-7-7-7-7-7-7-7-7-7-7-7-7", 2, 6},  // down
      {"7-7-7-7-7-1-7-7-7-7-7-7-7-7-7-7", 6, 2},  // up
      {"7-7-7-1-7-7-7-7-7-7-7-7-7-7-7-7", 4, 5},  // wrap, down-left across the board
      {"7-7-7-7-1-7-7-7-7-7-7-7-7-7-7-7", 5, 4},  // wrap, up-right
  };
  for (const Step& s : steps) {
    // A new layout per step empties the path, so the one segment counted below belongs to this
    // step alone.
    UseLayout(s.layout);
    Drag({s.from, s.to});
    ASSERT_EQ(Lines(), 1) << s.from << " → " << s.to;
    RectTransform& line = board()._stcLines.back()->transform();
    Vec3 a = Cell(s.from).transform().position(), b = Cell(s.to).transform().position();
    Vec3 along = (b - a).Normalized();
    Vec3 up = line.up();
    // Both vectors have length 1, so their dot product reaches 1 only when they point the same
    // way. A segment drawn backwards would give -1, which a check of position and length alone
    // could miss.
    EXPECT_NEAR(Vec3::Dot(up, along), 1.0f, 1e-4f) << s.from << " → " << s.to << ": the segment points elsewhere";
    EXPECT_NEAR(Vec3::Distance(line.position(), a), 0.0f, 1e-3f) << "the segment starts on the cell it leaves";
    // The length is worked out from anchored positions because the segment's rect is measured in
    // the canvas's own units, while the direction and start above are compared in world positions.
    float expectedLength =
        (Cell(s.to).transform().anchoredPosition - Cell(s.from).transform().anchoredPosition).Length() +
        BoardControl::kLineExtraLength;
    EXPECT_NEAR(line.rect().height, expectedLength, 1e-3f);
    EXPECT_FLOAT_EQ(line.rect().width, BoardControl::kLineWidth);
  }
}

TEST_F(BoardTest, AnyOccupiedNeighbourOfTheEndUndoesTheEnd) {
  UseLayout(kOneAtStart);
  Down(1);
  for (int id : {2, 3, 7, 6}) Enter(id);
  ASSERT_EQ(PathIds(), (std::vector<int>{1, 2, 3, 7, 6}));
  // Here 6 - 2 = 4 and cell 2 is occupied, so the move counts as a step back. It removes only the
  // end, cell 6, and does not cut the path back to cell 2.
  Enter(2);  // four away from the end 6, though not the cell before it
  EXPECT_EQ(PathIds(), (std::vector<int>{1, 2, 3, 7}));
  EXPECT_EQ(Lines(), 3);
  EXPECT_FALSE(Cell(6).Occupied());
  EXPECT_FALSE(Find(CellPath(6) + "/Mask")->activeSelf());
  Release();
  // The start can never be undone: no other occupied cell is then next to it.
  Drag({3, 2, 1});
  EXPECT_EQ(PathIds(), std::vector<int>{1}) << "7 was undone by entering 3, then 3 by 2, then 2 by 1";
  Drag({2});
  EXPECT_EQ(PathIds(), (std::vector<int>{1, 2})) << "a press offers the cell as well";
  // The path is 1, 2 at this point. The press on 1 removes 2, and the same drag then goes on to 5,
  // so one stroke can both undo and extend.
  Drag({1, 5});
  EXPECT_EQ(PathIds(), (std::vector<int>{1, 5})) << "pressing the cell before the end undoes the end";
}

TEST_F(BoardTest, BackTrackingOffANumberLowersTheCount) {
  UseLayout("1-2-3-7-7-7-7-7-7-7-7-7-7-7-7-7");
  Down(1);
  Enter(2);
  EXPECT_EQ(board().CurNumberPoint, 2);
  // Removing a number cell must also lower the count. If it stayed at 2, the next number due would
  // be the 3, and the 2 could not be entered again below.
  Enter(1);  // back off the 2
  EXPECT_EQ(PathIds(), std::vector<int>{1});
  EXPECT_EQ(board().CurNumberPoint, 1);
  Enter(2);
  Enter(3);
  EXPECT_EQ(PathIds(), (std::vector<int>{1, 2, 3})) << "the 2 can be entered again, then the 3";
  EXPECT_EQ(board().CurNumberPoint, 3);
}

TEST_F(BoardTest, NumbersOutOfOrderAreIgnoredAlsoWhileDragging) {
  // 1 at 1, 3 at 2, 2 at 5.
  UseLayout("1-3-7-7-2-7-7-7-7-7-7-7-7-7-7-7");
  Down(1);
  Enter(2);  // the 3 before the 2
  // Cell 3 is plain and would be legal after cell 2, but the refused 3 was never added. The end is
  // still cell 1, and 3 - 1 = 2 is no neighbour step.
  Enter(3);  // no longer next to the end, which is still 1
  EXPECT_EQ(PathIds(), std::vector<int>{1});
  Enter(5);
  Enter(6);
  // Cell 2 was refused earlier and is accepted now: 6 - 2 = 4 makes it a neighbour of the end, and
  // the 2 on cell 5 has raised the count, so its 3 is due.
  Enter(2);
  EXPECT_EQ(PathIds(), (std::vector<int>{1, 5, 6, 2})) << "after the 2 the 3 is next";
  EXPECT_EQ(board().CurNumberPoint, 3);
}

TEST_F(BoardTest, ADiamondPaysOnceAndFliesToTheBalance) {
  // The game has already booted, so the stored balance and the wallet's balance are both set to 10
  // by hand to begin in agreement.
  store().SetInt("diamond", 10);
  wallet().SetDiamondNum(10);
  UseLayout("1-6-7-7-7-7-7-7-7-7-7-7-7-7-7-7");
  EXPECT_EQ(board().LevelDiamonds(), 1);
  EXPECT_TRUE(Find(CellPath(2) + "/DiamondBg")->activeSelf());
  Down(1);
  Enter(2);
  EXPECT_EQ(wallet().DiamondNum(), 11);
  EXPECT_EQ(store().GetInt("diamond"), 11) << "paid at once and stored";
  EXPECT_EQ(wallet().PickedLevelDiamonds(), 1);
  // The changed kind is how the cell remembers that it has paid. It has to survive a back-track,
  // or leaving and re-entering the cell would pay again.
  EXPECT_EQ(Cell(2).GridType, GridType::Diamond_GetY);
  EXPECT_FALSE(Find(CellPath(2) + "/DiamondBg/Diamond")->activeSelf()) << "the icon is gone";
  EXPECT_TRUE(Find(CellPath(2) + "/DiamondBg")->activeSelf()) << "its background stays";
  // The balance is already 11. The display splits it into 10 from before and the 1 picked up in
  // this level, which is still pending.
  EXPECT_EQ(TextAt(kMain + "/UPBG/DiamondShow/Diamond"), "10+1");

  GameObject* pool = Find("/Canvas/Pools/Diamond");
  ASSERT_EQ(pool->childCount(), 1) << "one diamond flies";
  GameObject* flying = pool->child(0);
  Vec3 target = Find(kMain + "/UPBG/DiamondShow/DiamondTarget")->transform().position();
  // The distance shows that the diamond starts well away from its target. Together with the two
  // checks that follow, it puts the arrival between 0.5 and 1.1 seconds after the pick-up.
  EXPECT_GT(Vec3::Distance(flying->transform().position(), target), 50.0f);
  Advance(0.5);
  ASSERT_EQ(pool->childCount(), 1) << "still on its way after half a second";
  Advance(0.6);
  EXPECT_EQ(pool->childCount(), 0) << "gone once it has arrived";

  // The finger is still down, so entering 1 takes cell 2 off the path and entering 2 puts it back,
  // this time as a cell that has already paid.
  Enter(1);
  Enter(2);
  EXPECT_EQ(PathIds(), (std::vector<int>{1, 2}));
  EXPECT_EQ(wallet().DiamondNum(), 11) << "re-entered: nothing more";
  EXPECT_EQ(wallet().PickedLevelDiamonds(), 1);
  EXPECT_EQ(pool->childCount(), 0);
}

TEST_F(BoardTest, AnEmptyCellMakesTheLevelUnfinishable) {
  UseLayout("1-0-7-7-7-7-7-7-7-7-7-7-7-7-7-7");
  // The maximum counts number and diamond cells only. The 1 is the single such cell here, and
  // neither the empty cell nor the plain ones add to it.
  EXPECT_EQ(board()._iMaxProcessCount, 1);
  Drag({1, 2});
  EXPECT_EQ(PathIds(), std::vector<int>{1}) << "the empty cell cannot be entered";
  // The drag begins on the path's end, which is no move, and then visits the 14 remaining cells
  // that can be entered. Only cell 2 is left out.
  Drag({1, 5, 9, 13, 14, 10, 6, 7, 3, 4, 8, 12, 11, 15, 16});
  EXPECT_EQ(PathIds().size(), 15u) << "every other cell is on the path";
  EXPECT_EQ(CurrentState(), State::GameState) << "15 + 0 obstacles is not 16";
  EXPECT_EQ(Played(BoardControl::kCompleteSound), 0);
  EXPECT_EQ(haptics.vibrations(), 0);
}

TEST_F(BoardTest, CoveringTheBoardWithAnObstacleCompletesTheLevel) {
  UseLayout("1-7-7-7-7-7-7-7-7-7-7-7-5-7-7-7");
  // A level is complete when the path's cells and the obstacles add up to 16. The first drag gives
  // 14 + 1 = 15, and the step onto cell 14 then gives 15 + 1 = 16.
  EXPECT_EQ(board().ObstaclesCount, 1);
  Drag({1, 2, 3, 4, 8, 7, 6, 5, 9, 10, 11, 12, 16, 15});
  EXPECT_EQ(CurrentState(), State::GameState) << "one cell short";
  Drag({15, 14});
  EXPECT_EQ(Played(BoardControl::kCompleteSound), 1);
  EXPECT_EQ(haptics.vibrations(), 1);
  EXPECT_EQ(CurrentState(), State::MidfieldState);
  // The stored level moves on at the moment of completion, before any time has passed and before
  // the reward panel opens.
  EXPECT_EQ(store().GetInt("curlevel"), 2);
  Advance(MidfieldState::kUntilRewardSeconds);
  EXPECT_TRUE(PanelManager::Instance()->IsOpen(UIPanelType::PaypalReward));
  EXPECT_EQ(PathIds().size(), 15u) << "the board keeps its path";
  EXPECT_EQ(Lines(), 14);
}

TEST_F(BoardTest, APathOfOnlyTheOneNeverCompletes) {
  // The sum is 1 + 15 = 16 as soon as the 1 is pressed, so the total alone would finish this
  // board. A path needs more than its start to complete a level.
  UseLayout("1-5-5-5-5-5-5-5-5-5-5-5-5-5-5-5");
  Drag({1});
  Drag({1, 2, 5});
  EXPECT_EQ(PathIds(), std::vector<int>{1});
  EXPECT_EQ(CurrentState(), State::GameState);
  EXPECT_EQ(Played(BoardControl::kCompleteSound), 0);
}

TEST_F(BoardTest, WhileGameLevelStartIsOffTheBoardIgnoresEverything) {
  UseLayout(kOneAtStart);
  board().GameLevelStart = false;
  board().FingerPress = false;
  // On this layout the drag would be a legal start and a legal step, so the switched-off flag is
  // what keeps the path empty.
  Drag({1, 2});
  EXPECT_TRUE(PathIds().empty());
  EXPECT_FALSE(board().FingerPress) << "the finger is no longer followed";
}

TEST_F(BoardTest, ProgressGoesToListenersAfterBuildsStepsAndBackTracks) {
  // The scene registers no listener: everything above ran without one.
  EXPECT_TRUE(board().ProcessCountAcount.empty());
  std::vector<std::pair<int, int>> heard;
  board().ProcessCountAddListener([&heard](int current, int max) { heard.emplace_back(current, max); });
  ASSERT_EQ(heard.size(), 1u) << "registering sends at once";
  // The message sent on registering is dropped so that the list below begins with the build of the
  // new board.
  heard.clear();
  UseLayout("1-6-2-7-7-7-7-7-7-7-7-7-7-7-7-7");
  Down(1);
  Enter(2);
  Enter(3);
  Enter(4);
  Enter(3);
  // The maximum of 3 comes from the 1, the diamond and the 2. The first number of each pair is the
  // path's length, which is why it reaches 4 on the plain cell.
  EXPECT_EQ(heard, (std::vector<std::pair<int, int>>{{0, 3}, {1, 3}, {2, 3}, {3, 3}, {4, 3}, {3, 3}}))
      << "build, start, three steps (a plain cell counts too: current may pass max), one back-track";
}

// The board and the engine-free model take the same moves: random fingers on shipped
// layouts end with the same path, number and diamonds after every offer.
TEST_F(BoardTest, TheBoardMovesLikeTheRuleModel) {
  // The fixed seed makes a failure repeatable. The moves are drawn from all 16 cells, so refused
  // cells, steps back and real steps all reach both sides.
  std::mt19937 random(7);
  for (int level : {1, 5, 12, 20}) {
    store().SetInt("curlevel", level);
    board().InitChessBoard();
    const std::vector<int>* values = levels().GetCurLevelInfo();
    ASSERT_NE(values, nullptr);
    PathModel model(path_rules::LayoutFromValues(*values));
    // The wallet keeps its balance from one level to the next while each model starts at zero, so
    // the two are compared by what was paid since this point.
    int paidBefore = wallet().DiamondNum();
    // Start on the level's 1, then wander.
    int start = 0;
    for (int id = 1; id <= 16; ++id)
      if (model.cell(id).type == GridType::Number && model.cell(id).numberPoint == 1) start = id;
    Down(start);
    model.OfferCell(start);
    // A finished level leaves the game state, and the loop stops there because the board would
    // take no more moves. The finishing move itself is still compared.
    for (int move = 0; move < 300 && CurrentState() == State::GameState; ++move) {
      int id = std::uniform_int_distribution<int>(1, 16)(random);
      Enter(id);
      model.OfferCell(id);
      ASSERT_EQ(PathIds(), model.path()) << "level " << level << ", move " << move << " onto " << id;
      ASSERT_EQ(board().CurNumberPoint, model.curNumberPoint());
      ASSERT_EQ(wallet().DiamondNum() - paidBefore, model.diamondsPaid());
      ASSERT_EQ(Lines(), static_cast<int>(model.path().size()) - 1);
    }
    Release();
    // If the wandering finger finished the level, play has to be resumed before the next layout
    // can be tried.
    if (CurrentState() != State::GameState) Play();
  }
}

TEST_F(BoardTest, AFinishedPathLightsUpWithASoundAndAVibrationBeforeAnyPanel) {
  UseLayout("1-7-5-5-7-7-5-5-5-5-5-5-5-5-5-5");  // 1 → 2 → 6 → 5 finishes
  Drag({1, 2, 6});
  EXPECT_FALSE(Cell(2).LitUp()) << "nothing lights before the end";
  Drag({6, 5});
  EXPECT_EQ(Played(BoardControl::kCompleteSound), 1);
  EXPECT_EQ(haptics.vibrations(), 1);
  for (int id : {1, 2, 6, 5}) EXPECT_TRUE(Cell(id).LitUp()) << "cell " << id;
  EXPECT_FALSE(Cell(3).LitUp()) << "an obstacle is not on the path";
  EXPECT_FALSE(PanelManager::Instance()->IsOpen(UIPanelType::PaypalReward)) << "the moment comes first";
  // The order is checked in time: nothing is open after half a second, the banner is open after
  // one second, and the reward follows once the banner's own time is over.
  Advance(0.5);
  EXPECT_FALSE(PanelManager::Instance()->IsOpen(UIPanelType::PaypalReward));
  EXPECT_GT(Cell(6).transform().localScale.x, 1.0f) << "the pulse runs along the path";
  Advance(0.5);
  EXPECT_TRUE(PanelManager::Instance()->IsOpen(UIPanelType::Midfield)) << "the level-complete banner after the moment";
  EXPECT_FALSE(PanelManager::Instance()->IsOpen(UIPanelType::PaypalReward));
  Advance(MidfieldState::kBannerSeconds);
  EXPECT_TRUE(PanelManager::Instance()->IsOpen(UIPanelType::PaypalReward));
  for (int id : {1, 2, 6, 5}) EXPECT_FLOAT_EQ(Cell(id).transform().localScale.x, 1.0f) << "cell " << id;
  // The next board starts unlit.
  UseLayout(kOneAtStart);
  EXPECT_FALSE(Cell(1).LitUp());
}

TEST_F(BoardTest, ARefusedCellFlashesWithASoftKnock) {
  UseLayout("1-7-5-5-7-7-5-5-5-5-5-5-5-5-5-5");
  struct Case {
    std::vector<int> drag;
    int refused;  // 0: none
    const char* what;
  } cases[] = {
      {{2}, 2, "a first press away from the 1"},
      {{1, 3}, 3, "an obstacle"},
      {{1, 6}, 6, "a cell that is not a neighbour of the end"},
      {{1, 2}, 0, "a legal step"},
  };
  for (const Case& c : cases) {
    // Rebuilding clears the path left by the previous case, and the sounds are cleared after it so
    // that only this drag's knock is counted.
    board().InitChessBoard();
    Step();
    ClearSounds();
    Drag(c.drag);
    EXPECT_EQ(Played(BoardControl::kRefusedSound), c.refused ? 1 : 0) << c.what;
    // Every cell is checked, not just the refused one. For the legal step refused is 0, which
    // matches no id, so no cell may flash.
    for (int id = 1; id <= 16; ++id) EXPECT_EQ(Cell(id).Flashing(), id == c.refused) << c.what << ", cell " << id;
    Advance(BoardItem::kRefusedFlashSeconds);
    if (c.refused) {
      EXPECT_FALSE(Cell(c.refused).Flashing()) << c.what;
      EXPECT_EQ(Find(CellPath(c.refused))->GetComponent<Image>()->color, Color::White()) << c.what;
    }
  }
}

TEST_F(BoardTest, ARefusalShakesTheHeadOfThePathAndSaysWhyTheFirstTimes) {
  // Row 1: 1 · # 3, row 2: · 2 · ·, the rest plain; its numbers go up to 3.
  UseLayout("1-7-5-3-7-2-7-7-7-7-7-7-7-7-7-7");
  // The head is the last cell that was accepted. With no path yet, as in the first case, the 1
  // shakes instead to show where to begin. In the last case the path reaches cell 8 without the 2,
  // so the 3 on cell 4 is out of order.
  struct Case {
    std::vector<int> drag;
    int head;  // the cell that shakes
    const char* reason;
    const char* stored;
  } cases[] = {
      {{6}, 1, "Start the path on the 1", "MoveHelpStartAtOne"},
      {{1, 2, 3}, 2, "Walls block the way: go around them", "MoveHelpBlocked"},
      {{1, 2, 4}, 2, "Go on from the end of the path, one tile at a time", "MoveHelpNotBeside"},
      {{1, 5, 9, 10, 11, 7, 3}, 7, "Walls block the way: go around them", "MoveHelpBlocked"},
      {{1, 5, 9, 10, 11, 12, 8, 4}, 8, "Go 1 → 2 → 3 in order", "MoveHelpOutOfOrder"},
  };
  for (const Case& c : cases) {
    board().InitChessBoard();
    Step();
    Drag(c.drag);
    EXPECT_TRUE(Cell(c.head).Shaking()) << c.reason;
    EXPECT_NE(Cell(c.head).transform().localEulerAngles.z, 0.0f) << c.reason;
    EXPECT_TRUE(Shown(kBoard + "/Reason")) << c.reason;
    EXPECT_EQ(TextAt(kBoard + "/Reason"), c.reason);
    // The small extra time carries the clock past the end of the shake, so the check does not
    // depend on which frame ends it.
    Advance(BoardItem::kShakeSeconds + 0.05f);
    EXPECT_FALSE(Cell(c.head).Shaking()) << c.reason;
    EXPECT_EQ(Cell(c.head).transform().localEulerAngles.z, 0.0f) << "it ends square: " << c.reason;
    Advance(BoardControl::kReasonSeconds);
    EXPECT_FALSE(Shown(kBoard + "/Reason")) << "the line goes: " << c.reason;
  }
  for (const Case& c : cases) EXPECT_GE(store().GetInt(c.stored), 1) << c.stored;
  // Two of the cases above run into the obstacle, one from cell 2 and one from cell 7, and each
  // showing of a reason is counted.
  EXPECT_EQ(store().GetInt("MoveHelpBlocked"), 2);

  // A drag over three refused cells in a row says its reason once.
  board().InitChessBoard();
  Step();
  Down(1);
  Enter(2);
  Enter(4);  // none of 4, 8 and 12 is beside the path's end, cell 2
  Enter(8);
  Enter(12);
  Release();
  EXPECT_EQ(TextAt(kBoard + "/Reason"), "Go on from the end of the path, one tile at a time");
  // The third case above counted this reason once and this drag adds one more, although it was
  // refused three times.
  EXPECT_EQ(store().GetInt("MoveHelpNotBeside"), 2) << "one line on screen, counted once";
  Advance(BoardControl::kReasonSeconds);

  // The third time is the last time a reason is said; the knock and the shake stay.
  for (int time = 2; time <= 4; ++time) {
    board().InitChessBoard();
    Step();
    ClearSounds();
    Drag({16});
    EXPECT_EQ(Played(BoardControl::kRefusedSound), 1);
    EXPECT_TRUE(Cell(1).Shaking());
    // The count for this reason already stands at 1 from the first case, so the loop starts at 2.
    // Refusals 2 and 3 still show the line, and refusal 4 does not.
    EXPECT_EQ(Shown(kBoard + "/Reason"), time <= BoardControl::kReasonTimes) << "refusal " << time;
    Advance(BoardControl::kReasonSeconds);
  }
  EXPECT_EQ(store().GetInt("MoveHelpStartAtOne"), BoardControl::kReasonTimes);
}

TEST_F(BoardTest, AFingerLingeringOnTheEndOrACellWithoutAValueSaysNothing) {
  UseLayout("1-0-7-7-7-7-7-7-7-7-7-7-7-7-7-7");
  Drag({1, 5});
  Down(5);
  Release();
  EXPECT_FALSE(Shown(kBoard + "/Reason")) << "the end under the finger is no move";
  EXPECT_FALSE(Cell(5).Shaking());
  // Cell 6 is a legal step. Cell 2 lies directly above it, so the refusal comes from the cell
  // being empty and not from its distance.
  Drag({5, 6, 2});
  EXPECT_FALSE(Shown(kBoard + "/Reason")) << "an empty cell is refused with a knock alone";
  EXPECT_TRUE(Cell(6).Shaking());
}

TEST_F(BoardTest, TheOnePulsesUntilTheFirstTouchAndTheBoardCountsCoveredTiles) {
  UseLayout("7-7-7-7-7-1-7-7-7-7-7-7-7-7-5-5");  // 14 tiles to cover
  EXPECT_EQ(TextAt(kBoard + "/Covered"), "0/14");
  float largest = 1.0f;
  // The scale swings up and down, so a single frame might catch it at rest. The largest value over
  // 30 frames shows whether it grew at all.
  for (int frame = 0; frame < 30; ++frame) {
    Step();
    largest = std::max(largest, Cell(6).transform().localScale.x);
  }
  EXPECT_GT(largest, 1.04f) << "the 1 pulses";
  EXPECT_FLOAT_EQ(Cell(5).transform().localScale.x, 1.0f) << "only the 1";
  Drag({6, 7, 8});
  EXPECT_EQ(TextAt(kBoard + "/Covered"), "3/14");
  Advance(1);
  EXPECT_FLOAT_EQ(Cell(6).transform().localScale.x, 1.0f) << "no pulse once the path has begun";
  Drag({8, 7});
  EXPECT_EQ(TextAt(kBoard + "/Covered"), "2/14") << "a back-track uncovers";
  // This brings the path back to the 1 alone, which looks like the opening position, yet the pulse
  // must not return.
  Down(7);
  Enter(6);
  Release();
  Advance(1);
  EXPECT_FLOAT_EQ(Cell(6).transform().localScale.x, 1.0f) << "the pulse is for the first touch only";
  board().InitChessBoard();
  EXPECT_EQ(TextAt(kBoard + "/Covered"), "0/14");
}

TEST_F(BoardTest, TheFirstLevelTeachesTheRuleUntilALevelIsFinished) {
  UseLayout("1-7-5-5-7-7-5-5-5-5-5-5-5-5-5-5");  // the only finish: 1 → 2 → 6 → 5 or 1 → 5 → 6 → 2
  ASSERT_TRUE(Shown(kBoard + "/Lesson"));
  EXPECT_FALSE(TextAt(kBoard + "/Lesson/Rule").empty());
  // The hand traces the first steps from the 1, cell by cell, and starts again.
  std::vector<int> visited;
  for (int frame = 0; frame < 150; ++frame) {
    Step();
    ASSERT_TRUE(Shown(kBoard + "/Lesson/Hand"));
    // A cell is noted only when the hand moves to a new one, so the frames it spends on one cell
    // leave a single entry.
    if (visited.empty() || visited.back() != board().handCell()) visited.push_back(board().handCell());
  }
  ASSERT_GE(visited.size(), 5u);
  EXPECT_EQ(std::vector<int>(visited.begin(), visited.begin() + 5), (std::vector<int>{1, 2, 6, 5, 1}));
  // The hand steps aside while the player draws; the rule stays.
  Drag({1, 2});
  EXPECT_FALSE(Shown(kBoard + "/Lesson/Hand"));
  EXPECT_TRUE(Shown(kBoard + "/Lesson"));
  Drag({2, 1});
  Step();
  EXPECT_TRUE(Shown(kBoard + "/Lesson/Hand")) << "backed up to the 1";
  // A restart of the same level keeps it.
  ASSERT_TRUE(Press(kBoard + "/Restart"));
  EXPECT_TRUE(Shown(kBoard + "/Lesson"));
  EXPECT_EQ(store().GetInt("LessonDone", 0), 0);
  Drag({1, 2, 6, 5});
  EXPECT_EQ(store().GetInt("LessonDone", 0), 1);
  EXPECT_FALSE(Shown(kBoard + "/Lesson")) << "gone with the finished level";
  // For good: level 1 again (a new start on this store) shows no lesson.
  store().SetInt("curlevel", 1);
  UseLayout("1-7-5-5-7-7-5-5-5-5-5-5-5-5-5-5");
  EXPECT_FALSE(Shown(kBoard + "/Lesson"));
}

TEST_F(BoardTest, ThereIsNoLessonPastTheFirstLevel) {
  // LessonDone is still unset here, so the level number alone keeps the lesson away.
  store().SetInt("curlevel", 2);
  UseLayout(kOneAtStart);
  EXPECT_EQ(store().GetInt("LessonDone", 0), 0);
  EXPECT_FALSE(Shown(kBoard + "/Lesson"));
}

// The hint on the board: which cells show their HintMark.
class HintTest : public BoardTest {
 protected:
  // The only finish: 1 → 5 → 6 → 2 → 3.
  static constexpr char kCorner[] = "1-7-7-5-7-7-5-5-5-5-5-5-5-5-5-5";

  // The ids come back in ascending order, not in drawing order: a hint of 5, 6, 2 reads here as 2,
  // 5, 6. The order to draw them is in hintCells.
  std::vector<int> Marked() {
    std::vector<int> ids;
    for (int id = 1; id <= 16; ++id)
      if (Shown(CellPath(id) + "/HintMark")) ids.push_back(id);
    return ids;
  }
  // The layout stays the same whatever level is stored, so a test can change what a hint costs
  // without changing its answer.
  void OnLevel(int level) {
    store().SetInt("curlevel", level);
    UseLayout(kCorner);
  }
};

TEST_F(HintTest, MarksTheNextThreeCellsOrTheCellToBackUpTo) {
  OnLevel(1);
  ASSERT_TRUE(Press(kBoard + "/Hint"));
  EXPECT_EQ(Played(BoardControl::kClickSound), 1);
  EXPECT_EQ(Marked(), (std::vector<int>{1, 5, 6})) << "before the first touch the 1 comes first";
  Drag({1});
  EXPECT_TRUE(Marked().empty()) << "the marks go when the path changes";
  ASSERT_TRUE(Press(kBoard + "/Hint"));
  EXPECT_EQ(Marked(), (std::vector<int>{2, 5, 6}));
  EXPECT_EQ(board().hintCells(), (std::vector<int>{5, 6, 2})) << "in the order to draw them";
  Drag({1, 2, 6});
  ASSERT_TRUE(Press(kBoard + "/Hint"));
  // Cell 3 can only be reached through cell 2, which the path has already passed. The 1 is the
  // last cell from which a finish still exists.
  EXPECT_EQ(Marked(), std::vector<int>{1}) << "a path that cannot be finished: back up to the 1";
  // Backing up as marked, then following the hint, finishes the level.
  Down(2);
  Enter(1);
  ASSERT_EQ(PathIds(), std::vector<int>{1});
  Enter(5);
  Enter(6);
  Release();
  ASSERT_TRUE(Press(kBoard + "/Hint"));
  EXPECT_EQ(board().hintCells(), (std::vector<int>{2, 3}));
  Drag({2, 3});
  EXPECT_TRUE(board().levelComplete());
  EXPECT_TRUE(Marked().empty());
}

TEST_F(HintTest, IsFreeOnTheFirstThreeLevelsThenBehindAVideo) {
  for (int level : {2, 3}) {
    OnLevel(level);
    EXPECT_FALSE(Shown(kBoard + "/Hint/Video")) << "a free hint carries no video mark, level " << level;
    ASSERT_TRUE(Press(kBoard + "/Hint"));
    EXPECT_EQ(Marked().size(), 3u) << "level " << level;
  }
  OnLevel(4);
  EXPECT_TRUE(Shown(kBoard + "/Hint/Video")) << "the button says it starts a video before it does";
  VideoReady();
  ASSERT_TRUE(Press(kBoard + "/Hint"));
  EXPECT_TRUE(Marked().empty()) << "nothing before the reward";
  // The path grows between the tap and the reward. A hint worked out at the tap would have begun
  // with the 1.
  Drag({1, 5});
  WatchVideo();
  EXPECT_EQ(board().hintCells(), (std::vector<int>{6, 2, 3})) << "the hint is for the path as it is when paid";
  // A video that is not ready gives nothing.
  Drag({1});
  ads.SetReady(AdFormat::RewardedVideo, false);
  ASSERT_TRUE(Press(kBoard + "/Hint"));
  Step();
  EXPECT_TRUE(Marked().empty());
}

TEST_F(HintTest, ALevelThatCannotBeFinishedMarksNothing) {
  store().SetInt("curlevel", 1);
  UseLayout("1-5-5-5-5-5-5-5-5-5-5-5-5-5-5-5");
  // The log is emptied first so that the message found below was written by this tap.
  log.Clear();
  ASSERT_TRUE(Press(kBoard + "/Hint"));
  EXPECT_TRUE(Marked().empty());
  EXPECT_TRUE(log.Contains("cannot be finished"));
}

}  // namespace
}  // namespace dg::testing
