// What the busy game screen costs to show, counted as the window counts it: a frame is
// drawn only when something on screen changed. The two boosts keep the screen moving for
// minutes (amounts floating up from every automatic tap, the rainbow filling, both
// countdowns, the tree squashing and swaying), and a new player's first screen keeps the
// lesson's hand going for as long as nobody touches it; both draw only the frames their
// slow motions need.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/drivers/sdl/renderer.h"
#include "platform/drivers/sdl/sdl_session.h"
#include "support/game_test.h"
#include "services/cash_out_switch.h"
#include "services/game_service.h"
#include "tree/money_game_board.h"

namespace dg::testing {
namespace {

constexpr int kFramesPerSecond = 60;

class GameScreenFramesTest : public GameTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sdl_.ok()) << sdl_.error();
    std::string error;
    RendererOptions options;      // offscreen, drawn as the window draws
    options.artOnWorker = false;  // but a picture at a new size is made at once: no thread decides a frame
    renderer_ = Renderer::Create(options, &error);
    ASSERT_TRUE(renderer_) << error;
  }
  void TearDown() override { renderer_.reset(); }

  // Into play as a new player gets there: Start, then the new player's offer closed.
  void IntoPlay() {
    LoadScene(1);
    Frames(30);
    ASSERT_TRUE(Press("/Canvas/Menu/Start"));
    Frames(30);
    ASSERT_TRUE(Press("/Canvas/SubPanels/NoviceRedeem/BG/Exit"));
    Frames(60);
  }
  // Runs `count` game frames of 1/60 s, drawing after each; returns how many were drawn.
  int Frames(int count) {
    int drawn = 0;
    for (int i = 0; i < count; ++i) {
      Step();
      drawn += renderer_->Draw(world()) ? 1 : 0;
    }
    return drawn;
  }

  SdlSession sdl_{true};
  std::unique_ptr<Renderer> renderer_;
};

TEST_F(GameScreenFramesTest, BothBoostsRunningDrawAtMostFifteenFramesASecond) {
  IntoPlay();
  // With the cash-out switch off no PayPal reward panel opens over the boosts (a panel
  // opening moves at full rate): what is counted is the boosts alone.
  CashOutSwitch::Set(false);
  const std::string tree = "/Canvas/Main/MoneyTree";
  ASSERT_TRUE(Press(tree + "/ClickDouble"));
  ASSERT_TRUE(Press(tree + "/AutoClick"));
  Step();
  MoneyGameBoard* board = MoneyGameBoard::Instance();
  ASSERT_TRUE(board && board->autoBoostRunning() && board->doubleBoostRunning());
  std::string before = TextAt("/Canvas/Main/UPBG/DiamondShow");
  // Second by second while the auto boost taps (30 s): the first one with the rainbow filling.
  for (int second = 0; second < 25; ++second) {
    int drawn = Frames(kFramesPerSecond);
    EXPECT_LE(drawn, 15) << "second " << second << " of the boosts";
    EXPECT_GE(drawn, 2) << "the taps still show, second " << second;
  }
  EXPECT_NE(TextAt("/Canvas/Main/UPBG/DiamondShow"), before) << "the automatic taps paid";
  // The auto boost over, its last amount flown and the tree at rest: what still changes
  // is the double boost's countdown, its digits once a second, and the new player's
  // lesson hand, twice a second.
  Frames(16 * kFramesPerSecond);
  ASSERT_FALSE(board->autoBoostRunning());
  ASSERT_TRUE(board->doubleBoostRunning());
  int drawn = Frames(10 * kFramesPerSecond);
  EXPECT_LE(drawn, 10 * (1 + 2)) << "the countdown's digits and the hand's steps";
  EXPECT_GE(drawn, 10);
}

TEST_F(GameScreenFramesTest, ANewPlayersScreenLeftAloneDrawsAtMostTwoFramesASecond) {
  IntoPlay();
  ASSERT_TRUE(Shown("/Canvas/Main/GameBoard/Lesson/Hand"));
  Frames(12 * kFramesPerSecond);  // the tree's sway after the start comes to rest
  int drawn = Frames(10 * kFramesPerSecond);
  EXPECT_LE(drawn, 2 * 10) << "the lesson's hand steps twice a second at most";
  EXPECT_GE(drawn, 10) << "and it still moves";
  EXPECT_TRUE(Shown("/Canvas/Main/GameBoard/Lesson/Hand"));
}

}  // namespace
}  // namespace dg::testing
