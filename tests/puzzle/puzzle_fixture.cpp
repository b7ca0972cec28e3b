/*
 * Drives the game scene for the puzzle tests by sending pointer events to the board's cell objects
 * and reading the outcome from the live singletons. Boot has to come first, because the accessors
 * dereference instances that exist only once the scene is loaded. Each finger call ends in a Step,
 * so the game has handled the event before the test looks at the board.
 */
#include "puzzle/puzzle_fixture.h"

#include <algorithm>

#include "flow/game_manager.h"
#include "platform/engine/event_system.h"
#include "puzzle/board_control.h"
#include "puzzle/board_item.h"
#include "services/level_progress.h"
#include "services/cash_out_switch.h"
#include "services/game_data.h"
#include "services/game_service.h"
#include "services/player_service.h"

namespace dg::testing {

PuzzleTest::PuzzleTest() {
  hostServices.ads = &ads;
  // The one-day novice offer has passed: play opens no panel by itself.
  store().SetString("NoviceRewards", "2025/12/01 00:00:00");
}

void PuzzleTest::Boot(bool serverSwitch) {
  if (!serverSwitch) CashOutSwitch::Set(false);
  LoadScene(1);
  // A failed ASSERT returns from Boot only; the calling test's body still goes on.
  ASSERT_NE(GameManager::Instance(), nullptr) << "the game scene has no GameManager";
  ASSERT_NE(BoardControl::Instance(), nullptr) << "the game scene has no board";
}

void PuzzleTest::Play() { GameManager::Instance()->ChangeState(State::GameState); }

State PuzzleTest::CurrentState() { return GameManager::Instance()->stateMachine.CurState(); }

void PuzzleTest::UseLayout(const std::string& info) {
  std::optional<std::vector<int>> values = ParseLevelInfo(info);
  ASSERT_TRUE(values.has_value()) << info;
  // With no level stored yet, the layout goes to level 1's key.
  int key = levels().LayoutKeyForLevel(store().GetInt("curlevel", 1));
  levels().ReplaceLayout(key, *values);
  board().InitChessBoard();
}

BoardControl& PuzzleTest::board() { return *BoardControl::Instance(); }

// Grid ids count from 1 and the array from 0, so id 6 reads index 5; id 0 wraps to a huge index,
// which at() rejects.
BoardItem& PuzzleTest::Cell(int gridId) { return *board()._aryBoardItems.at(static_cast<size_t>(gridId - 1)); }

std::string PuzzleTest::CellPath(int gridId) const { return kBoard + "/Grid" + std::to_string(gridId); }

std::vector<int> PuzzleTest::PathIds() {
  std::vector<int> ids;
  for (BoardItem* item : board()._stcBoardItem) ids.push_back(item->GridID);
  return ids;
}

int PuzzleTest::Lines() { return static_cast<int>(board()._stcLines.size()); }

void PuzzleTest::Down(int gridId) {
  lastCell_ = gridId;
  world().events().PointerDown(Find(CellPath(gridId)));
  Step();
}

void PuzzleTest::Enter(int gridId) {
  lastCell_ = gridId;
  world().events().PointerEnter(Find(CellPath(gridId)));
  Step();
}

void PuzzleTest::Release() {
  // Before any press lastCell_ is 0, and the release then only runs a frame.
  if (lastCell_ > 0) world().events().PointerUp(Find(CellPath(lastCell_)));
  Step();
}

void PuzzleTest::Drag(const std::vector<int>& gridIds) {
  if (gridIds.empty()) return;
  Down(gridIds.front());
  // For {1, 2, 6} this enters 2 and 6 after the press on 1, and the release lands on 6.
  for (size_t i = 1; i < gridIds.size(); ++i) Enter(gridIds[i]);
  Release();
}

PlayerService& PuzzleTest::wallet() { return *PlayerService::Instance(); }
GameService& PuzzleTest::game() { return *GameService::Instance(); }
LevelProgressService& PuzzleTest::levels() { return *LevelProgressService::Instance(); }

int PuzzleTest::Played(int index) const {
  return static_cast<int>(std::count(audio.played().begin(), audio.played().end(), index));
}

void PuzzleTest::WatchVideo() {
  ads.CompleteVideo();
  Step();
}

}  // namespace dg::testing
