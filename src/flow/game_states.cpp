#include "flow/game_states.h"

#include "flow/game_hooks.h"
#include "flow/game_manager.h"
#include "platform/engine/world.h"
#include "platform/host/host.h"
#include "platform/log/log.h"
#include "platform/store/key_value_store.h"
#include "platform/time/date_time.h"
#include "services/game_service.h"
#include "services/player_service.h"
#include "services/stored_keys.h"

namespace dg {
namespace {

void SetMenuActive(bool active) {
  GameManager* gm = GameManager::Instance();
  if (GameObject* menu = gm ? gm->menuObject() : nullptr) menu->SetActive(active);
}

bool NoviceWithdrawalStarted(const std::string& state) {
  return state == stored_key::kNoviceStateFail || state == stored_key::kNoviceStateSuccess ||
         state == stored_key::kNoviceStateProcess;
}

// The novice offer is open for one day from the first entry into play. Returns false
// when a novice withdrawal was already started or finished.
bool CheckNoviceOffer() {
  KeyValueStore& store = host().Store();
  if (NoviceWithdrawalStarted(store.GetString(stored_key::kNoviceRewardsState))) return false;
  DateTime now = DateTime::UtcNow();
  std::string deadlineText = store.GetString(stored_key::kNoviceRewards);
  if (deadlineText.empty()) {
    deadlineText = now.AddDays(1).ToStoredText();
    store.SetString(stored_key::kNoviceRewards, deadlineText);
  }
  auto deadline = DateTime::ParseStoredText(deadlineText);
  if (!deadline) {
    // Only this code writes it; a damaged text counts as a passed deadline and stays as found.
    log::Warning(std::string("stored \"") + stored_key::kNoviceRewards + "\" is \"" + deadlineText +
                 "\", not a stored date-time: the novice offer is not shown");
    return true;
  }
  if (deadline->Seconds() - now.Seconds() > 0) PushPanel(UIPanelType::NoviceRedeem);
  return true;
}

}  // namespace

void MenuState::EnterState() {
  SetMenuActive(true);
  log::Info("menu: shown");
}
void MenuState::ExitState() { SetMenuActive(false); }

void GameState::EnterState() {
  GameService* game = GameService::Instance();
  if (game && game->ServerConfig && !CheckNoviceOffer()) return;
  SetMenuActive(false);
}

void MidfieldState::EnterState() {
  PlayerService* wallet = PlayerService::Instance();
  GameService* game = GameService::Instance();
  if (game && game->ReplayLevel > 0) {
    // A level replayed from the list: its diamonds stay paid, but progress never goes back
    // or forward and there is no level reward; play goes on at the player's own level.
    game->ReplayLevel = 0;
    if (wallet) {
      wallet->TempLevelDiamondNum = 0;
      wallet->SetDiamondNum(wallet->DiamondNum());
    }
    if (GameManager* gm = GameManager::Instance()) gm->ChangeState(State::GameState);
    return;
  }
  KeyValueStore& store = host().Store();
  store.SetInt(stored_key::kCurLevel, store.GetInt(stored_key::kCurLevel, 1) + 1);
  if (!wallet || !game) return;  // the game is quitting
  wallet->TempLevelDiamondNum = 0;
  wallet->SetDiamondNum(wallet->DiamondNum());  // stored again; every display refreshed
  waiting_ = true;
  waited_ = 0;
}

void MidfieldState::InState() {
  if (!waiting_) return;
  GameManager* gm = GameManager::Instance();
  if (!gm) return;
  waited_ += gm->world().deltaTime();
  // Frame times add up in float: a hair short of the second counts as the second.
  if (waited_ + 1e-3f < kFinishMomentSeconds) return;
  waiting_ = false;
  FinishMoment();
}

void MidfieldState::FinishMoment() {
  GameService* game = GameService::Instance();
  if (!game) return;  // the game is quitting
  if (!game->ServerConfig) {
    if (GameManager* gm = GameManager::Instance()) gm->ChangeState(State::GameState);
    return;
  }
  game->_bPaypalVideo = true;
  PushPanel(UIPanelType::PaypalReward);
}

}  // namespace dg
