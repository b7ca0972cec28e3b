#include "flow/game_states.h"

#include "flow/game_hooks.h"
#include "flow/game_manager.h"
#include "panels/loading_panel.h"
#include "panels/ui_manager.h"
#include "platform/engine/world.h"
#include "platform/host/host.h"
#include "platform/log/log.h"
#include "platform/store/key_value_store.h"
#include "platform/time/date_time.h"
#include "platform/ui/canvas_group.h"
#include "services/game_service.h"
#include "services/owed_rewards.h"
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

// A reward panel still owed (a kill came between its earning and its closing, or another
// panel stood in its way) opens in play with no panel, video or video wait on screen; the
// PayPal one only while dollars are shown.
void OpenOwedRewardPanel() {
  UIManager* panels = UIManager::Instance();
  GameService* game = GameService::Instance();
  if (!panels || !game || game->_bVideo || panels->TopPanel()) return;
  const LoadingPanel* loading = panels->loadingPanel();
  if (loading && loading->gameObject().activeInHierarchy()) return;
  const owed_rewards::PaypalOffer paypal = owed_rewards::OwedPaypalOffer();
  if (paypal != owed_rewards::PaypalOffer::None) {
    if (!game->ServerConfig) {
      log::Info("rewards owed from before: the cash-out switch is off; the PayPal reward is dropped");
      owed_rewards::ForgetPaypalOffer();
    } else {
      log::Info("rewards owed from before: the PayPal reward panel opens again");
      game->_bPaypalVideo = paypal == owed_rewards::PaypalOffer::LevelReward;
      PushPanel(UIPanelType::PaypalReward);
      return;
    }
  }
  if (int offer = owed_rewards::OwedDiamondOffer(); offer > 0) {
    log::Info("rewards owed from before: the diamond reward panel opens again");
    game->DiamondRewardValue = offer;
    PushPanel(UIPanelType::DiamondReward);
  }
}

// The finish moment takes no taps: the main screen's buttons wait until the level's reward
// (or play) comes.
void SetMainInteractable(bool interactable) {
  GameManager* gm = GameManager::Instance();
  GameObject* main = gm ? gm->mainObject() : nullptr;
  if (!main) return;
  CanvasGroup* group = main->GetComponent<CanvasGroup>();
  if (!group) {
    if (interactable) return;
    group = main->AddComponent<CanvasGroup>();
  }
  group->interactable = interactable;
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

void GameState::InState() { OpenOwedRewardPanel(); }

void MidfieldState::EnterState() {
  PlayerService* wallet = PlayerService::Instance();
  GameService* game = GameService::Instance();
  if (game && game->ReplayLevel > 0) {
    // A level replayed from the list: its diamonds stay paid, but progress never goes back
    // or forward and there is no level reward; play goes on at the player's own level.
    game->ReplayLevel = 0;
    if (wallet) {
      host().Store().Batch([wallet](KeyValueStore&) {
        wallet->TempLevelDiamondNum = 0;
        wallet->SetDiamondNum(wallet->DiamondNum());
        owed_rewards::ForgetLevelDiamonds();
      });
    }
    if (GameManager* gm = GameManager::Instance()) gm->ChangeState(State::GameState);
    return;
  }
  // The level advanced, its diamonds kept and its reward owed, as one commit: a kill
  // before the reward panel closes leaves the reward to the next start.
  host().Store().Batch([wallet, game](KeyValueStore& store) {
    store.SetInt(stored_key::kCurLevel, store.GetInt(stored_key::kCurLevel, 1) + 1);
    if (!wallet || !game) return;  // the game is quitting
    wallet->TempLevelDiamondNum = 0;
    wallet->SetDiamondNum(wallet->DiamondNum());  // stored again; every display refreshed
    owed_rewards::ForgetLevelDiamonds();
    if (game->ServerConfig) owed_rewards::OwePaypalOffer(owed_rewards::PaypalOffer::LevelReward);
  });
  if (!wallet || !game) return;
  waiting_ = true;
  waited_ = 0;
  SetMainInteractable(false);
}

void MidfieldState::ExitState() {
  waiting_ = false;
  SetMainInteractable(true);
}

void MidfieldState::InState() {
  if (!waiting_) return;
  GameManager* gm = GameManager::Instance();
  if (!gm) return;
  waited_ += gm->world().deltaTime();
  // Frame times add up in float: a hair short of the second counts as the second.
  if (waited_ + 1e-3f < kFinishMomentSeconds) return;
  waiting_ = false;
  SetMainInteractable(true);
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
