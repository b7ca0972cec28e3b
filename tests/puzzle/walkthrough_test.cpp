// The first level as a player solves it in the whole game scene: the headless driver plays
// tests/scripts/puzzle/level1.dgs against scene 1 and draws every `shot` offscreen.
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

TEST_F(PuzzleWalkthrough, LevelOneSolvedByDraggingThenLevelTwo) {
  EXPECT_EQ(Play("level1"), "");
  EXPECT_EQ(store().GetInt("curlevel"), 2);
  EXPECT_EQ(store().GetInt("diamond"), 5) << "four from level 1, one on the way into level 2";
}

}  // namespace
}  // namespace dg::testing
