#include "puzzle/level_actions.h"

#include <algorithm>
#include <string>

#include "ads/mediation_ads.h"
#include "core/seams.h"
#include "platform/log/log.h"
#include "puzzle/board_control.h"
#include "services/game_service.h"
#include "services/owed_rewards.h"
#include "services/play_statistics.h"
#include "services/player_service.h"
#include "services/saved_game.h"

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
  GameService* game = GameService::Instance();
  // A kill part-way must not leave the level paid but still to play (it would pay again),
  // nor passed without its diamonds.
  saved_game::InOneCommit([game] {
    SettleLevelDiamonds(game->_iLevelMaxDiamonds);
    game->CheckExchangeRecord(true);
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

void SettleLevelDiamonds(int kept) {
  PlayerService* wallet = PlayerService::Instance();
  int picked = wallet->TempLevelDiamondNum;
  if (picked == 0) return;
  int balance = wallet->DiamondNum();
  int change = kept - picked;
  // Diamonds spent since they were picked up stay spent: only what is left goes back.
  if (change < 0) change = -std::min(-change, PendingLevelDiamonds(balance));
  // Set before the balance changes, so every diamond display redraws with the new pending
  // part (none after a take-back). The balance and the attempt's stored cells commit as one.
  saved_game::InOneCommit([&] {
    wallet->TempLevelDiamondNum = kept;
    wallet->SetDiamondNum(SaturatingAdd(balance, change));
    // Picked diamonds taken back were not earned after all; a skip's top-up was.
    play_statistics::CountDiamondsEarned(change);
    if (kept == 0) owed_rewards::ForgetLevelDiamonds();
  });
}

void TakeBackLevelDiamonds() { SettleLevelDiamonds(0); }

int PendingLevelDiamonds(int balance) {
  return std::clamp(PlayerService::Instance()->TempLevelDiamondNum, 0, std::max(balance, 0));
}

}  // namespace dg::level_actions
