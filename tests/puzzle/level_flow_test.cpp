// Around the board: skip, restart and home with their diamond take-backs and top-up, when
// the board is built, the start menu, the level-select list and the level-complete panel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "flow/game_manager.h"
#include "flow/game_states.h"
#include "panels/panel_manager.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/drivers/store/key_value_store.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/image.h"
#include "platform/engine/ui/text.h"
#include "puzzle/board_control.h"
#include "puzzle/board_item.h"
#include "puzzle/path_rules.h"
#include "puzzle/path_solver.h"
#include "puzzle/puzzle_fixture.h"
#include "services/level_progress.h"
#include "services/number_format.h"
#include "services/game_service.h"
#include "services/level_stars.h"
#include "services/player_service.h"
#include "services/shown_language.h"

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
  PanelManager& panels() { return *PanelManager::Instance(); }
  // The board shows layout `level` of the shipped data, with an empty path.
  void ExpectBoardShowsLayout(int level) {
    const std::vector<int>& values = levels().Layouts().at(level);
    path_rules::LevelLayout layout = path_rules::LayoutFromValues(values);
    for (int id = 1; id <= 16; ++id) {
      EXPECT_EQ(Cell(id).GridType, layout.cells[id - 1].type) << "layout " << level << ", cell " << id;
      EXPECT_EQ(Cell(id).NumberPoint, layout.cells[id - 1].numberPoint) << "layout " << level << ", cell " << id;
    }
    EXPECT_TRUE(PathIds().empty());
  }
  // Finishes whatever layout is on the board with the solver's first path.
  void FinishBoard();
  // The level-complete banner's NEXT, as the player taps it.
  void PressNext() {
    ASSERT_TRUE(panels().IsOpen(UIPanelType::Midfield)) << "no level-complete banner";
    ASSERT_TRUE(Press("/Canvas/SubPanels/Midfield/Continue"));
  }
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
  EXPECT_EQ(store().GetInt("VideosWatched"), 1) << "the statistics count the watched video";
  EXPECT_EQ(store().GetInt("DiamondsEarned"), GetParam().expectedDiamonds - 10) << "the top-up is earned";
  EXPECT_EQ(wallet().DiamondNum(), GetParam().expectedDiamonds);
  EXPECT_EQ(store().GetInt("diamond"), GetParam().expectedDiamonds);
  EXPECT_EQ(store().GetInt("curlevel"), 2) << "the skipped level counts as completed";
  EXPECT_EQ(wallet().PickedLevelDiamonds(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, SkipTest,
                         ::testing::Values(SkipCase{1, 13},    // 1 of 3 picked up: all 3 paid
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
  EXPECT_EQ(store().GetInt("DiamondsEarned"), 2);
  ASSERT_TRUE(Press(kBoard + "/Restart"));
  EXPECT_EQ(Played(kClick), 1);
  EXPECT_EQ(store().GetInt("DiamondsEarned"), 0) << "diamonds taken back were not earned";
  EXPECT_EQ(wallet().DiamondNum(), 10);
  EXPECT_EQ(store().GetInt("diamond"), 10);
  EXPECT_EQ(wallet().PickedLevelDiamonds(), 0);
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

// Level 2 holds diamonds on cells 2 and 8; the one on 8 is picked up before Home.
TEST_F(LevelFlowTest, HomeGivesTheLevelsDiamondsBackToTheirCells) {
  store().SetInt("curlevel", 2);
  Start();
  ASSERT_EQ(Cell(8).GridType, GridType::Diamond_GetN);
  const int levelDiamonds = board().LevelDiamonds();
  Drag({11, 12, 8});
  ASSERT_EQ(wallet().DiamondNum(), 11);
  ASSERT_TRUE(Press(kBoard + "/Home"));
  EXPECT_EQ(Played(kClick), 1);
  EXPECT_EQ(CurrentState(), State::MenuState);
  EXPECT_TRUE(Find("/Canvas/Menu")->activeSelf());
  EXPECT_EQ(wallet().DiamondNum(), 10);
  EXPECT_EQ(store().GetInt("diamond"), 10);
  EXPECT_EQ(wallet().PickedLevelDiamonds(), 0);
  EXPECT_EQ(DiamondText(), "10");

  ASSERT_TRUE(Press("/Canvas/Menu/Start"));
  Step();
  ASSERT_EQ(CurrentState(), State::GameState);
  ExpectBoardShowsLayout(2);
  EXPECT_EQ(Lines(), 0);
  EXPECT_EQ(Find(kBoard + "/LineParent")->childCount(), 0) << "the old segments are gone";
  EXPECT_TRUE(Find(CellPath(8) + "/DiamondBg/Diamond")->activeInHierarchy());
  FinishBoard();
  EXPECT_EQ(store().GetInt("curlevel"), 3);
  EXPECT_EQ(wallet().DiamondNum(), 10 + levelDiamonds) << "every diamond of the level was paid once";
  EXPECT_EQ(store().GetInt("diamond"), 10 + levelDiamonds);
}

// The diamonds picked up in a level may be spent before it is left (a tree upgrade): what
// the take-back cannot find in the balance stays given (and is not shown as pending), and a
// skip pays only the diamonds not picked up yet. The balance is never seen below 0, now or
// at the next start.
enum class Leave { Home, Restart, Skip };

// A case's `what` as its test name, letters and digits only.
template <class Case>
std::string NameOfCase(const ::testing::TestParamInfo<Case>& info) {
  std::string name;
  for (const char* p = info.param.what; *p; ++p)
    if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
  return name;
}

struct SpentCase {
  const char* what;
  int balance;        // before the level
  int upgradeCost;    // the upgrade bought after picking up two diamonds; 0: none
  const char* shown;  // the balance display before the level is left
  Leave leave;
  int expected;
};

void PrintTo(const SpentCase& c, std::ostream* os) { *os << c.what; }

class SpentDiamondsTest : public LevelFlowTest, public ::testing::WithParamInterface<SpentCase> {};

TEST_P(SpentDiamondsTest, LeavingALevelNeverTakesTheBalanceBelowZero) {
  const SpentCase& c = GetParam();
  if (c.upgradeCost > 0) store().SetInt("CurUpgradeStandard", c.upgradeCost);
  Boot();
  Play();
  wallet().SetDiamondNum(c.balance);
  UseLayout(kThreeDiamonds);
  Drag({1, 2, 3});
  if (c.upgradeCost > 0) {
    ASSERT_TRUE(Press(kMain + "/MoneyTree/Upgrade"));
    ASSERT_EQ(wallet().DiamondNum(), c.balance + 2 - c.upgradeCost) << "the upgrade was bought";
  }
  EXPECT_EQ(DiamondText(), c.shown) << "the pending part is what leaving would take back";
  int lowest = wallet().DiamondNum();
  wallet().DiamondNumAddListener([&lowest](int diamonds) { lowest = std::min(lowest, diamonds); });
  switch (c.leave) {
    case Leave::Home: ASSERT_TRUE(Press(kBoard + "/Home")); break;
    case Leave::Restart: ASSERT_TRUE(Press(kBoard + "/Restart")); break;
    case Leave::Skip:
      VideoReady();
      ASSERT_TRUE(Press(kMain + "/SkipLevel"));
      WatchVideo();
      break;
  }
  EXPECT_EQ(wallet().DiamondNum(), c.expected);
  EXPECT_EQ(store().GetInt("diamond"), c.expected);
  EXPECT_GE(lowest, std::min(c.expected, 0)) << "a take-back went below 0 on the way";
  EXPECT_EQ(wallet().PickedLevelDiamonds(), 0);
  RestartGame();
  Boot();
  EXPECT_EQ(DiamondText(), std::to_string(c.expected)) << "the next start";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SpentDiamondsTest,
    ::testing::Values(SpentCase{"home after spending them all", 10, 12, "0", Leave::Home, 0},
                      SpentCase{"restart after spending them all", 10, 12, "0", Leave::Restart, 0},
                      SpentCase{"home after spending one of them", 0, 1, "0+1", Leave::Home, 0},
                      SpentCase{"restart with nothing spent", 10, 0, "10+2", Leave::Restart, 10},
                      SpentCase{"skip after spending them all pays the third", 10, 12, "0", Leave::Skip, 1},
                      SpentCase{"a balance already below 0 is not lowered", -5, 0, "-3", Leave::Home, -3}),
    NameOfCase<SpentCase>);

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
  Advance(MidfieldState::kUntilRewardSeconds);
  ASSERT_NE(CurrentState(), State::MenuState);
}

// ---- Stars ----

// A finish earns three stars; the hint costs one and backing up more than a few steps costs
// one. The banner says so and the level keeps them.
struct StarCase {
  const char* what;
  bool hint;
  int backSteps;
  int stars;
};

class StarTest : public LevelFlowTest, public ::testing::WithParamInterface<StarCase> {};

TEST_P(StarTest, TheFinishEarnsItsStars) {
  const StarCase& c = GetParam();
  Start(/*serverSwitch=*/false);
  UseLayout("1-7-5-5-7-7-5-5-5-5-5-5-5-5-5-5");  // 1 → 2 → 6 → 5 finishes
  if (c.hint) {
    ASSERT_TRUE(Press(kBoard + "/Hint"));  // free on the first levels
  }
  std::vector<int> path{1, 2, 6};
  for (int i = 0; i < c.backSteps; ++i) path.insert(path.end(), {2, 6});  // 6 off the end, then on again
  path.push_back(5);
  Drag(path);
  ASSERT_EQ(CurrentState(), State::MidfieldState);
  EXPECT_EQ(board().stepsBackedUp(), c.backSteps);
  EXPECT_EQ(store().GetInt("LevelStars1"), c.stars);
  Advance(MidfieldState::kFinishMomentSeconds);
  ASSERT_TRUE(panels().IsOpen(UIPanelType::Midfield));
  EXPECT_EQ(TextAt("/Canvas/SubPanels/Midfield/Ribbon/Title"), "Level 1 complete");
  const char* line = c.stars == 3 ? "Every tile is covered. Well done!" : "Three stars: no hint, few steps back.";
  EXPECT_EQ(TextAt("/Canvas/SubPanels/Midfield/Message"), line);
}

INSTANTIATE_TEST_SUITE_P(Finishes, StarTest,
                         ::testing::Values(StarCase{"Clean", false, 0, 3},
                                           StarCase{"AFewStepsBack", false, level_stars::kFreeBackSteps, 3},
                                           StarCase{"MoreStepsBack", false, level_stars::kFreeBackSteps + 1, 2},
                                           StarCase{"WithTheHint", true, 0, 2},
                                           StarCase{"HintAndStepsBack", true, level_stars::kFreeBackSteps + 1, 1}),
                         [](const ::testing::TestParamInfo<StarCase>& info) { return std::string(info.param.what); });

// A replay from the list raises the level's stars and never lowers them; the list shows the
// best; a restart starts the attempt afresh (the hint asked before it costs nothing).
TEST_F(LevelFlowTest, AReplayRaisesTheStarsAndTheListShowsTheBest) {
  store().SetInt("curlevel", 3);
  store().SetInt("LevelStars1", 1);
  store().SetInt("LevelStars2", 3);
  Boot(/*serverSwitch=*/false);
  const std::string list = "/Canvas/SubPanels/LevelSelect/List/Content/Level ";
  auto litStars = [&](int level) {
    if (!Find(list + std::to_string(level) + "/Stars")->activeSelf()) return 0;
    int lit = 0;
    for (int i = 1; i <= 3; ++i)
      lit +=
          Find(list + std::to_string(level) + "/Stars/Star" + std::to_string(i))->GetComponent<Image>()->color.a > 0.5f;
    return lit;
  };
  auto openList = [&] {
    ASSERT_TRUE(Press("/Canvas/Menu/Level Select"));
    Step();
  };
  auto replayLevelOne = [&](bool hint, bool restartAfterHint) {
    openList();
    ASSERT_TRUE(Press(list + "1"));
    Step();
    if (hint) {
      ASSERT_TRUE(Press(kBoard + "/Hint"));
    }
    if (restartAfterHint) {
      ASSERT_TRUE(Press(kBoard + "/Restart"));
    }
    FinishBoard();
    PressNext();
    Step();
    ASSERT_TRUE(Press(kBoard + "/Home"));
    Step();
  };
  openList();
  EXPECT_EQ(litStars(1), 1);
  EXPECT_EQ(litStars(2), 3);
  EXPECT_EQ(litStars(3), 0) << "the current level has none yet";
  ASSERT_TRUE(Press("/Canvas/SubPanels/LevelSelect/Exit"));
  Step();

  replayLevelOne(/*hint=*/true, /*restartAfterHint=*/false);
  EXPECT_EQ(store().GetInt("LevelStars1"), 2) << "raised from 1";
  replayLevelOne(/*hint=*/true, /*restartAfterHint=*/true);
  EXPECT_EQ(store().GetInt("LevelStars1"), 3) << "the restart's attempt had no hint";
  replayLevelOne(/*hint=*/true, /*restartAfterHint=*/false);
  EXPECT_EQ(store().GetInt("LevelStars1"), 3) << "a worse replay keeps the best";
  EXPECT_EQ(store().GetInt("curlevel"), 3);
  openList();
  EXPECT_EQ(litStars(1), 3);
}

// ---- The daily puzzle ----

// The banner's HOME pays the day's diamonds as its NEXT does; a paid skip of the daily
// puzzle counts for nothing (no day, no streak, no diamonds) and play goes back to the levels.
class DailyFinishTest : public LevelFlowTest, public ::testing::WithParamInterface<bool> {};

TEST_P(DailyFinishTest, TheDailyPuzzlePaysOnceThroughItsBannerAndASkipCountsNothing) {
  const bool skip = GetParam();
  store().SetInt("diamond", 10);
  Boot(/*serverSwitch=*/false);
  ASSERT_TRUE(Press("/Canvas/Menu/Daily"));
  Step();
  ASSERT_EQ(CurrentState(), State::GameState);
  EXPECT_EQ(TextAt(kMain + "/LevelBG/LevelNum"), "DAILY PUZZLE");
  EXPECT_GT(levels().DailyDay(), 0);
  if (skip) {
    VideoReady();
    ASSERT_TRUE(Press(kMain + "/SkipLevel"));
    WatchVideo();
    Advance(MidfieldState::kFinishMomentSeconds);
  } else {
    FinishBoard();
  }
  ASSERT_TRUE(panels().IsOpen(UIPanelType::Midfield));
  EXPECT_EQ(TextAt("/Canvas/SubPanels/Midfield/Ribbon/Title"), "Daily puzzle complete");
  EXPECT_EQ(TextAt("/Canvas/SubPanels/Midfield/Message"),
            skip ? "Skipped: today's puzzle does not count." : "Daily streak: 1 day");
  Advance(MidfieldState::kBannerSeconds);
  EXPECT_TRUE(panels().IsOpen(UIPanelType::Midfield)) << "the daily banner waits for the player";
  ASSERT_TRUE(Press("/Canvas/SubPanels/Midfield/Home"));
  Step();
  EXPECT_EQ(CurrentState(), State::MenuState);
  EXPECT_EQ(wallet().DiamondNum(), skip ? 10 : 20);
  EXPECT_EQ(store().GetInt("diamond"), skip ? 10 : 20);
  EXPECT_FALSE(store().HasKey("OwedDailyDiamonds"));
  EXPECT_EQ(store().GetInt("DailyStreak"), skip ? 0 : 1);
  EXPECT_EQ(store().GetInt("curlevel", 1), 1) << "the levels did not move";
  EXPECT_EQ(levels().DailyDay(), 0);
  EXPECT_EQ(Find("/Canvas/Menu/Daily")->GetComponent<Button>()->interactable(), skip)
      << "done today only when finished";
  ASSERT_TRUE(Press("/Canvas/Menu/Start"));
  Step();
  EXPECT_EQ(TextAt(kMain + "/LevelBG/LevelNum"), "LEVEL 1");
  ExpectBoardShowsLayout(1);
}

INSTANTIATE_TEST_SUITE_P(Daily, DailyFinishTest, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& info) {
  return std::string(info.param ? "Skipped" : "Finished");
});

// The banner's sentences are whole and in the player's language: the level's number and the
// streak's days are filled into the translation, the days in the language's plural form.
TEST_F(LevelFlowTest, TheBannerSpeaksTheChosenLanguage) {
  struct EnglishAfterwards {
    ~EnglishAfterwards() { shown_language::Choose("en"); }
  } english;
  Start(/*serverSwitch=*/false);
  shown_language::Apply(world().assetsRoot());
  shown_language::Choose("es");
  UseLayout("1-7-5-5-7-7-5-5-5-5-5-5-5-5-5-5");  // 1 → 2 → 6 → 5 finishes
  Drag({1, 2, 6, 5});
  Advance(MidfieldState::kFinishMomentSeconds);
  ASSERT_TRUE(panels().IsOpen(UIPanelType::Midfield));
  EXPECT_EQ(TextAt("/Canvas/SubPanels/Midfield/Ribbon/Title"), "Nivel 1 superado");
  EXPECT_EQ(TextAt("/Canvas/SubPanels/Midfield/Message"), "Todas las casillas cubiertas. ¡Bien hecho!");
  ASSERT_TRUE(Press("/Canvas/SubPanels/Midfield/Home"));
  Step();
  ASSERT_EQ(CurrentState(), State::MenuState);

  // The daily puzzle's first day in Arabic: "one day" is a form of its own, without a number.
  shown_language::Choose("ar");
  ASSERT_TRUE(Press("/Canvas/Menu/Daily"));
  Step();
  EXPECT_EQ(TextAt(kMain + "/LevelBG/LevelNum"), "لغز اليوم");
  FinishBoard();
  ASSERT_TRUE(panels().IsOpen(UIPanelType::Midfield));
  EXPECT_EQ(TextAt("/Canvas/SubPanels/Midfield/Ribbon/Title"), "اكتمل لغز اليوم");
  EXPECT_EQ(TextAt("/Canvas/SubPanels/Midfield/Message"), "أيام متتالية: يوم واحد");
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
  board().NextAreaCheck(&Cell(6));  // would undo 5
  board().NextAreaCheck(&Cell(5));  // and finish again
  EXPECT_EQ(store().GetInt("curlevel"), 2) << "one finished board counts once";
  EXPECT_EQ(PathIds(), (std::vector<int>{1, 2, 6, 5}));
  Advance(MidfieldState::kUntilRewardSeconds);
  ASSERT_EQ(CurrentState(), State::GameState);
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
  Advance(MidfieldState::kUntilRewardSeconds);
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

TEST_F(LevelFlowTest, TheTwentiethLevelPlaysTheTwentiethLayout) {
  store().SetInt("curlevel", 19);
  Start(/*serverSwitch=*/false);
  ExpectBoardShowsLayout(19);
  FinishBoard();
  Step();
  ExpectBoardShowsLayout(20);
  EXPECT_EQ(TextAt(kMain + "/LevelBG/LevelNum"), "LEVEL 20");
}

// ---- Playing a level from the level list ----

// A finished level picked from the list is built at once and pays its diamonds again, but
// it neither moves the stored level nor pays the level reward; the next board is the
// player's own level. The current level picked from the list is ordinary play.
struct ListPickCase {
  const char* what;
  bool serverSwitch;
  int picked;
  int levelAfter;    // stored "curlevel" after the picked level is finished
  bool rewardPanel;  // the PayPal reward opens
  int nextBoard;     // the layout built once play goes on
};

class ListPickTest : public LevelFlowTest, public ::testing::WithParamInterface<ListPickCase> {};

TEST_P(ListPickTest, PlaysThePickedLevelAndKeepsProgress) {
  const ListPickCase& c = GetParam();
  store().SetInt("curlevel", 3);
  store().SetInt("diamond", 10);
  Boot(c.serverSwitch);
  ASSERT_TRUE(Press("/Canvas/Menu/Level Select"));
  Step();
  ClearSounds();
  ASSERT_TRUE(Press("/Canvas/SubPanels/LevelSelect/List/Content/Level " + std::to_string(c.picked)));
  Step();
  EXPECT_EQ(Played(kClick), 1);
  EXPECT_FALSE(panels().IsOpen(UIPanelType::LevelSelect));
  EXPECT_EQ(CurrentState(), State::GameState);
  ExpectBoardShowsLayout(c.picked);
  EXPECT_EQ(TextAt(kMain + "/LevelBG/LevelNum"), "LEVEL " + std::to_string(c.picked));
  int levelDiamonds = board().LevelDiamonds();
  FinishBoard();
  if (c.picked < 3) PressNext();  // a replay's banner waits for NEXT
  EXPECT_EQ(store().GetInt("curlevel"), c.levelAfter);
  EXPECT_EQ(wallet().DiamondNum(), 10 + levelDiamonds) << "every diamond of the level pays";
  EXPECT_EQ(store().GetInt("diamond"), 10 + levelDiamonds);
  EXPECT_EQ(wallet().PickedLevelDiamonds(), 0) << "kept, no longer pending";
  EXPECT_EQ(panels().IsOpen(UIPanelType::PaypalReward), c.rewardPanel);
  if (c.rewardPanel) GameManager::Instance()->ChangeState(State::GameState);  // the reward panel closes
  EXPECT_EQ(CurrentState(), State::GameState);
  Step();
  ExpectBoardShowsLayout(c.nextBoard);
  EXPECT_EQ(TextAt(kMain + "/LevelBG/LevelNum"), "LEVEL " + std::to_string(c.nextBoard));
  EXPECT_EQ(levels().ReplayLevel(), 0);
}

INSTANTIATE_TEST_SUITE_P(LevelList, ListPickTest,
                         ::testing::Values(ListPickCase{"FinishedLevelWithTheSwitchOn", true, 1, 3, false, 3},
                                           ListPickCase{"FinishedLevelWithTheSwitchOff", false, 2, 3, false, 3},
                                           ListPickCase{"CurrentLevelWithTheSwitchOn", true, 3, 4, true, 4},
                                           ListPickCase{"CurrentLevelWithTheSwitchOff", false, 3, 4, false, 4}),
                         [](const ::testing::TestParamInfo<ListPickCase>& info) {
                           return std::string(info.param.what);
                         });

// Leaving a replay for the menu keeps it: the board is the replayed level until it is
// finished, restarted boards included, and the stored level never moves back.
TEST_F(LevelFlowTest, AReplayLeftForTheMenuResumesAndRestartsTheReplayedLevel) {
  store().SetInt("curlevel", 4);
  Boot(/*serverSwitch=*/false);
  ASSERT_TRUE(Press("/Canvas/Menu/Level Select"));
  Step();
  ASSERT_TRUE(Press("/Canvas/SubPanels/LevelSelect/List/Content/Level 2"));
  Step();
  ASSERT_TRUE(Press(kBoard + "/Home"));
  Step();
  ASSERT_TRUE(Press("/Canvas/Menu/Start"));
  Step();
  ExpectBoardShowsLayout(2);
  ASSERT_TRUE(Press(kBoard + "/Restart"));
  Step();
  ExpectBoardShowsLayout(2);
  EXPECT_EQ(store().GetInt("curlevel"), 4);
  FinishBoard();
  PressNext();
  Step();
  ExpectBoardShowsLayout(4);
  EXPECT_EQ(store().GetInt("curlevel"), 4);
}

TEST_F(LevelFlowTest, PastTheLastLayoutTheFirstComesAgain) {
  store().SetInt("diamond", 10);
  Boot(/*serverSwitch=*/false);
  const int last = static_cast<int>(levels().Layouts().size());
  ASSERT_GE(last, 300);
  store().SetInt("curlevel", last - 1);
  Play();
  board().InitChessBoard();  // the board was built at start-up from the level stored then
  ExpectBoardShowsLayout(last - 1);
  FinishBoard();
  Step();
  ExpectBoardShowsLayout(1);
  // The heading's number is grouped as the shown language writes numbers ("LEVEL 1,000").
  EXPECT_EQ(TextAt(kMain + "/LevelBG/LevelNum"), "LEVEL " + NumberFormat::Shown().Whole(last));
}

// ---- A kill while a level ends ----

// Each way out of a level moves diamonds and the level together. A kill at any diamond
// change it makes leaves on disk the state from before it or the one after it, never a mix.
struct KillCase {
  const char* what;
  Leave leave;  // unused when `finish`
  bool finish;  // the way out is the last step of the path, which completes the level
  int picked;   // diamonds picked up before
  int diamondsAfter;
  int levelAfter;
};

void PrintTo(const KillCase& c, std::ostream* os) { *os << c.what; }

class KilledLeavingTest : public LevelFlowTest, public ::testing::WithParamInterface<KillCase> {};

TEST_P(KilledLeavingTest, AKillLeavesTheStateFromBeforeOrAfterNeverAMix) {
  const KillCase& c = GetParam();
  Start();
  UseLayout(kThreeDiamonds);
  // 1 → 2 → 3 → 4 → 8 → 7 → 6 → 5 → 9 → … → 13 covers the board.
  const std::vector<int> full{1, 2, 3, 4, 8, 7, 6, 5, 9, 10, 11, 12, 16, 15, 14, 13};
  std::vector<int> path(full.begin(), full.begin() + (c.finish ? 15 : 1 + c.picked));
  Down(path.front());
  for (size_t i = 1; i < path.size(); ++i) Enter(path[i]);
  const int diamondsBefore = 10 + c.picked;
  ASSERT_EQ(store().GetInt("diamond"), diamondsBefore);
  std::function<void()> act;
  if (c.finish) {
    act = [this] { Enter(13); };
  } else if (c.leave == Leave::Skip) {
    // The reward is granted and waits for the next frame on the main thread.
    VideoReady();
    ASSERT_TRUE(Press(kMain + "/SkipLevel"));
    ads.CompleteVideo();
    act = [this] { Step(); };
  } else {
    std::string button = kBoard + (c.leave == Leave::Home ? "/Home" : "/Restart");
    act = [this, button] { Press(button); };
  }

  int kills = 0;
  for (int nth = 1;; ++nth) {
    ASSERT_LT(nth, 50) << "the way out never came to an end";
    SCOPED_TRACE("killed at diamond change " + std::to_string(nth));
    // Each kill leaves the store reading back what the child left on disk, so these reach it.
    store().SetInt("diamond", diamondsBefore);
    store().SetInt("curlevel", 1);
    std::string ended = KilledAtWalletChange(WalletValue::Diamonds, nth, act);
    auto disk = OnDisk();
    std::pair<int, int> seen{disk->GetInt("diamond", -1), disk->GetInt("curlevel", 1)};
    if (ended == kActFinished) {
      EXPECT_EQ(seen, std::make_pair(c.diamondsAfter, c.levelAfter)) << "the child ran to the end";
      break;
    }
    ASSERT_EQ(ended, "");
    ++kills;
    EXPECT_TRUE(seen == std::make_pair(diamondsBefore, 1) || seen == std::make_pair(c.diamondsAfter, c.levelAfter))
        << "diamonds " << seen.first << ", level " << seen.second;
  }
  EXPECT_GT(kills, 0) << "the way out changed no diamonds";
}

INSTANTIATE_TEST_SUITE_P(Cases, KilledLeavingTest,
                         ::testing::Values(KillCase{"skip after one of three", Leave::Skip, false, 1, 13, 2},
                                           KillCase{"skip with none picked up", Leave::Skip, false, 0, 10, 2},
                                           KillCase{"home", Leave::Home, false, 2, 10, 1},
                                           KillCase{"restart", Leave::Restart, false, 2, 10, 1},
                                           KillCase{"the last step completes the level", Leave::Skip, true, 3, 13, 2}),
                         NameOfCase<KillCase>);

// ---- The finish moment and the level's reward ----

// Level 1 as shipped: the stroke that finishes it, and the part of it that picks up two of
// its diamonds (cells 12 and 2) without finishing.
const std::vector<int> kLevelOneStroke{10, 11, 15, 16, 12, 8, 4, 3, 2, 1, 5, 9, 13};
const std::vector<int> kLevelOneTwoDiamonds{10, 11, 15, 16, 12, 8, 4, 3, 2};
const std::string kPaypalReward = "/Canvas/SubPanels/PaypalReward";

struct MomentTap {
  const char* what;
  const char* path;
  const char* then;  // a second tap on what the first opened, or nullptr
};

void PrintTo(const MomentTap& c, std::ostream* os) { *os << c.what; }

class FinishMomentTest : public LevelFlowTest, public ::testing::WithParamInterface<MomentTap> {};

// For the second between the last tile and the level's reward the main screen takes no
// taps: HOME does not throw the reward away, SKIP plays no video, SPIN opens no wheel
// whose prize would later close the reward; the reward opens as it would have and stays.
TEST_P(FinishMomentTest, TheFinishMomentTakesNoTaps) {
  Start();
  VideoReady();
  Drag(kLevelOneStroke);
  ASSERT_EQ(CurrentState(), State::MidfieldState);
  Press(GetParam().path);
  if (GetParam().then) Press(GetParam().then);
  WatchVideo();  // a video the taps would have started plays to its end
  // The moment, then as long as a spin's wheel would turn.
  Advance(MidfieldState::kUntilRewardSeconds + 3.5);
  EXPECT_EQ(ads.Count("Show", AdFormat::RewardedVideo), 0) << "no video was asked for";
  EXPECT_EQ(CurrentState(), State::MidfieldState);
  EXPECT_TRUE(panels().IsOpen(UIPanelType::PaypalReward)) << "the level's reward opened and stays open";
  EXPECT_EQ(store().GetInt("curlevel"), 2);
  ASSERT_TRUE(Press(kMain + "/LuckySpin")) << "after the moment the screen takes taps again";
  EXPECT_TRUE(panels().IsOpen(UIPanelType::LuckySpin));
}

INSTANTIATE_TEST_SUITE_P(Cases, FinishMomentTest,
                         ::testing::Values(MomentTap{"home", "/Canvas/Main/GameBoard/Home", nullptr},
                                           MomentTap{"skip", "/Canvas/Main/SkipLevel", nullptr},
                                           MomentTap{"spin", "/Canvas/Main/LuckySpin",
                                                     "/Canvas/SubPanels/LuckySpin/BG/Free"}),
                         NameOfCase<MomentTap>);

// The level's reward is owed from the commit that advances the level until its panel
// closes: a kill in the finish moment or with the panel open leaves it to the next start,
// which opens it once play begins; dollars claimed and killed in their flight are paid by
// the next start, once.
TEST_F(LevelFlowTest, AKillBeforeTheLevelsRewardIsCollectedLeavesItToTheNextStart) {
  struct Case {
    const char* what;
    double after;  // seconds of the moment and the panel before the kill
    bool claim;    // the offer is claimed, and the kill falls in its icons' flight
  } cases[] = {{"in the finish moment", 0.5, false}, {"with the panel open", 2.0, false}, {"in the flight", 4.5, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RestartGame();
    store().SetInt("curlevel", 1);
    store().SetFloat("paypal", 5.0f);
    Start();
    Drag(kLevelOneStroke);
    ASSERT_EQ(KilledAfter([&] {
                if (c.claim) {
                  Advance(MidfieldState::kUntilRewardSeconds + 3.1);
                  Press(kPaypalReward + "/BG/Confirm");  // at $5 the claim needs no video
                  Advance(c.after - MidfieldState::kUntilRewardSeconds - 3.1);
                } else {
                  Advance(c.after);
                }
              }),
              "");
    const float claimed = OnDisk()->GetFloat("OwedPaypal", 0.0f);
    EXPECT_EQ(claimed > 0, c.claim);

    RestartGame();
    LoadScene(1);
    EXPECT_EQ(store().GetInt("curlevel"), 2);
    EXPECT_FLOAT_EQ(store().GetFloat("paypal"), 5.0f + claimed) << "claimed dollars are paid at the start";
    ASSERT_TRUE(Press("/Canvas/Menu/Start"));
    Step();
    EXPECT_EQ(PanelManager::Instance()->IsOpen(UIPanelType::PaypalReward), !c.claim)
        << "the reward opens once play begins";
    if (!c.claim) {
      Advance(3.1);
      ASSERT_TRUE(Press(kPaypalReward + "/BG/Exit"));
      Step();
    }
    Advance(2);
    EXPECT_FALSE(PanelManager::Instance()->IsOpen(UIPanelType::PaypalReward)) << "and only once";
    EXPECT_FLOAT_EQ(store().GetFloat("paypal"), 5.0f + claimed) << "nothing is paid twice";
  }
}

// The diamonds picked up in an attempt are stored with their cells: a kill in the middle of
// it gives them back at the next start, as HOME would, and the level pays them once.
TEST_F(LevelFlowTest, DiamondsOfAKilledAttemptArePaidOnce) {
  Start();
  ASSERT_EQ(KilledAfter([&] { Drag(kLevelOneTwoDiamonds); }), "");
  EXPECT_EQ(OnDisk()->GetInt("diamond"), 12) << "the two diamonds were paid as they were picked up";

  RestartGame();
  LoadScene(1);
  EXPECT_EQ(store().GetInt("diamond"), 10) << "the cut-off attempt's diamonds went back to their cells";
  ASSERT_TRUE(Press("/Canvas/Menu/Start"));
  Step();
  Drag(kLevelOneStroke);
  Advance(MidfieldState::kUntilRewardSeconds);
  EXPECT_EQ(store().GetInt("curlevel"), 2);
  EXPECT_EQ(store().GetInt("diamond"), 14) << "level 1's four diamonds, each paid once";
  EXPECT_FALSE(store().HasKey("LevelDiamondCells"));
}

}  // namespace
}  // namespace dg::testing
