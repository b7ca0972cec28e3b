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

TEST_F(PuzzleWalkthrough, TheFirstLevelsLessonAndTheHint) {
  EXPECT_EQ(Play("hint_lesson"), "");
  EXPECT_EQ(store().GetInt("LessonDone"), 1);
  EXPECT_EQ(store().GetInt("curlevel"), 2);
}

}  // namespace
}  // namespace dg::testing
