// The first level as a player solves it in the whole game scene, then the second after a
// visit to the menu: the headless driver plays tests/scripts/puzzle/level1.dgs against
// scene 1 and draws every `shot` offscreen.
// Screenshots go to $DG_PUZZLE_SHOTS when it is set, else to a temporary folder that is
// removed afterwards.
#include "platform/store/key_value_store.h"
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

TEST_F(PuzzleWalkthrough, TheFirstLevelsLessonAndTheHint) {
  EXPECT_EQ(Play("hint_lesson"), "");
  EXPECT_EQ(store().GetInt("LessonDone"), 1);
  EXPECT_EQ(store().GetInt("curlevel"), 2);
}

}  // namespace
}  // namespace dg::testing
