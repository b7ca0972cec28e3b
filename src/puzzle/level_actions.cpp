#include "puzzle/level_actions.h"

#include <algorithm>
#include <string>

#include "ads/mediation_ads.h"
#include "core/seams.h"
#include "platform/log/log.h"
#include "puzzle/board_control.h"
#include "services/level_progress.h"
#include "services/player_service.h"
#include "services/saved_game.h"
#include "services/withdrawal_records.h"

namespace dg::level_actions {
namespace {

void RebuildBoard(const char* action) {
  if (BoardControl* board = BoardControl::Instance()) board->InitChessBoard();
  else log::Error(std::string(action) + ": there is no board in the scene");
}

}  // namespace

void OnSkipLevel(std::function<void()> skipReward) {
  MediationAds* ads = MediationAds::Instance();
  if (!ads) {
    log::Error("level skip: there is no ad service; the level goes on");
    return;
  }
  ads->showVideo(std::move(skipReward), nullptr);
}

void PaySkippedLevel() {
  WithdrawalRecords* records = WithdrawalRecords::Instance();
  // A kill part-way must not leave the level paid but still to play (it would pay again),
  // nor passed without its diamonds.
  saved_game::InOneCommit([records] {
    const BoardControl* board = BoardControl::Instance();
    level_progress::SettleLevelDiamonds(*PlayerService::Instance(), board ? board->LevelDiamonds() : 0);
    records->CheckExchangeRecord(true);
    ChangeGameState(State::MidfieldState);
  });
}

void OnRestart() {
  TakeBackLevelDiamonds();
  RebuildBoard("level restart");
}

void OnHome() {
  TakeBackLevelDiamonds();
  // The attempt is over: its diamonds go back on their cells as well, so the level pays
  // them when it is played again.
  RebuildBoard("level home");
  ChangeGameState(State::MenuState);
}

void TakeBackLevelDiamonds() { level_progress::SettleLevelDiamonds(*PlayerService::Instance(), 0); }

}  // namespace dg::level_actions
