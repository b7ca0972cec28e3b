#pragma once
// PuzzleTest: the game scene as the player gets it (assets/Scenes/1.json) on the shared
// GameTest fixture, with a scripted ad SDK, and a finger that presses and drags across the
// board's cells by grid id. A test may put its own layout on the current level.
#include <string>
#include <vector>

#include "core/game_state_id.h"
#include "platform/ads/scripted_ad_sdk.h"
#include "platform/log/log.h"
#include "support/game_test.h"

namespace dg {
class BoardControl;
class BoardItem;
class GameService;
class LevelProgressService;
class PlayerService;
}  // namespace dg

namespace dg::testing {

class PuzzleTest : public GameTest {
 protected:
  PuzzleTest();

  // Loads the game scene and runs its first frame. With the switch off the progress
  // service is told before the scene exists, as a login would.
  void Boot(bool serverSwitch = true);
  // Enters play, as the menu's start button does.
  void Play();
  State CurrentState();
  // Puts `info` ("1-7-…") as the layout of the stored level and rebuilds the board.
  void UseLayout(const std::string& info);

  BoardControl& board();
  BoardItem& Cell(int gridId);
  std::string CellPath(int gridId) const;
  // The path's grid ids, from the 1 to the end.
  std::vector<int> PathIds();
  int Lines();

  // The finger: down on the first cell, across the others (one frame each), up on the last.
  void Drag(const std::vector<int>& gridIds);
  // Only the pointer down on one cell (a tap's offer), then a frame.
  void Down(int gridId);
  // The held finger entering one more cell, then a frame.
  void Enter(int gridId);
  void Release();

  PlayerService& wallet();
  GameService& game();
  LevelProgressService& levels();
  // How often clip `index` was played since the last ClearSounds.
  int Played(int index) const;
  void ClearSounds() { audio.Clear(); }

  void VideoReady() { ads.SetReady(AdFormat::RewardedVideo, true); }
  // The video on screen plays to its end; the reward runs in the next frame.
  void WatchVideo();

  static inline const std::string kMain = "/Canvas/Main";
  static inline const std::string kBoard = "/Canvas/Main/GameBoard";
  ScriptedAdSdk ads;
  LogCapture log;

 private:
  int lastCell_ = 0;
};

}  // namespace dg::testing
