#include "puzzle/level_actions.h"

#include "ads/mediation_ads.h"
#include "core/game_manager.h"
#include "platform/log/log.h"
#include "puzzle/board_control.h"
#include "services/player_service.h"

namespace dg::level_actions {

void OnSkipLevel(std::function<void()> skipReward) {
  MediationAds* ads = MediationAds::Instance();
  if (!ads) {
    log::Error("level skip: there is no ad service; the level goes on");
    return;
  }
  ads->showVideo(std::move(skipReward), nullptr);
}

void OnRestart() {
  TakeBackLevelDiamonds();
  if (BoardControl* board = BoardControl::Instance())
    board->InitChessBoard();
  else
    log::Error("level restart: there is no board in the scene");
}

void OnHome() {
  TakeBackLevelDiamonds();
  if (GameManager* gm = GameManager::Instance()) gm->ChangeState(State::MenuState);
}

void TakeBackLevelDiamonds() {
  PlayerService* wallet = PlayerService::Instance();
  int picked = wallet->TempLevelDiamondNum;
  if (picked == 0) return;
  // Cleared before the balance changes, so every diamond display redraws without the
  // pending "+n" part.
  wallet->TempLevelDiamondNum = 0;
  wallet->AddDiamonds(-picked);
}

}  // namespace dg::level_actions
