// The first level as a player solves it in the whole game scene, then the second after a
// visit to the menu: the headless driver plays tests/scripts/puzzle/level1.dgs against
// scene 1 and draws every `shot` offscreen. The level list is played the same way
// (level_list.dgs): progress shown on its rows, then a finished level replayed from it.
// Screenshots go to $DG_PUZZLE_SHOTS when it is set, else to a temporary folder that is
// removed afterwards.
#include "platform/drivers/store/key_value_store.h"
#include "support/scene_walkthrough.h"

namespace dg::testing {
namespace {

class PuzzleWalkthrough : public SceneWalkthrough {
 protected:
  PuzzleWalkthrough() : SceneWalkthrough("puzzle", "DG_PUZZLE_SHOTS") {}
};

TEST_F(PuzzleWalkthrough, LevelOneSolvedByDraggingThenLevelTwoAfterHome) {
  EXPECT_EQ(Play("level1"), "");
  EXPECT_EQ(store().GetInt("curlevel"), 3);
  EXPECT_EQ(store().GetInt("diamond"), 6) << "four from level 1 and both of level 2, each once";
}

TEST_F(PuzzleWalkthrough, TheLevelListShowsProgressAndReplaysAFinishedLevel) {
  EXPECT_EQ(Play("level_list"), "");
  EXPECT_EQ(store().GetInt("curlevel"), 3) << "the replay of level 1 moved no progress";
  EXPECT_EQ(store().GetInt("diamond"), 10) << "level 1's four diamonds paid a second time";
}

// The daily puzzle over four dates (daily_streak.dgs): three days in a row, then a missed
// day; each day's diamonds paid once, through the banner, and the levels left where they were.
TEST_F(PuzzleWalkthrough, ADailyPuzzleOverThreeDaysThenAMissedDay) {
  EXPECT_EQ(Play("daily_streak"), "");
  EXPECT_EQ(store().GetInt("DailyStreak"), 1) << "the missed day started the streak again";
  EXPECT_EQ(store().GetInt("DailyBestStreak"), 3);
  EXPECT_EQ(store().GetInt("diamond"), 40) << "ten diamonds on each of the four days, once";
  EXPECT_FALSE(store().HasKey("OwedDailyDiamonds")) << "nothing left owed";
  EXPECT_FALSE(store().HasKey("curlevel")) << "the daily puzzles moved no level";
}

TEST_F(PuzzleWalkthrough, TheFirstLevelsLessonAndTheHint) {
  EXPECT_EQ(Play("hint_lesson"), "");
  EXPECT_EQ(store().GetInt("LessonDone"), 1);
  EXPECT_EQ(store().GetInt("curlevel"), 2);
}

TEST_F(PuzzleWalkthrough, ARefusedMoveIsAnsweredWithAShakeAndItsReasonTheFirstTimes) {
  EXPECT_EQ(Play("refusals"), "");
  EXPECT_EQ(store().GetInt("MoveHelpStartAtOne"), 3);
  EXPECT_EQ(store().GetInt("MoveHelpOutOfOrder"), 1);
  EXPECT_EQ(store().GetInt("MoveHelpBlocked"), 1);
  EXPECT_EQ(store().GetInt("MoveHelpNotBeside"), 1);
}

}  // namespace
}  // namespace dg::testing
