#include "flow/game_states.h"

#include "ads/mediation_ads.h"
#include "flow/game_hooks.h"
#include "flow/game_manager.h"
#include "panels/loading_panel.h"
#include "panels/panel_manager.h"
#include "platform/engine/world.h"
#include "platform/log/log.h"
#include "platform/engine/ui/canvas_group.h"
#include "services/cash_out_switch.h"
#include "services/game_service.h"
#include "services/level_progress.h"
#include "services/novice_offer.h"
#include "services/owed_rewards.h"
#include "services/player_service.h"

namespace dg {
namespace {

void SetMenuActive(bool active) {
  GameManager* gm = GameManager::Instance();
  if (GameObject* menu = gm ? gm->menuObject() : nullptr) menu->SetActive(active);
}

// The novice offer is open for one day from the first entry into play. Returns false
// when a novice withdrawal was already started or finished.
bool CheckNoviceOffer() {
  if (novice_offer::OrderPlaced()) return false;
  if (novice_offer::StartClock()) PushPanel(UIPanelType::NoviceRedeem);
  return true;
}

// A reward panel still owed (a kill came between its earning and its closing, or another
// panel stood in its way) opens in play with no panel, video or video wait on screen; the
// PayPal one only while dollars are shown.
void OpenOwedRewardPanel() {
  PanelManager* panels = PanelManager::Instance();
  GameService* game = GameService::Instance();
  if (!panels || !game || MediationAds::VideoShowing() || panels->TopPanel()) return;
  const LoadingPanel* loading = panels->loadingPanel();
  if (loading && loading->gameObject().activeInHierarchy()) return;
  const owed_rewards::PaypalOffer paypal = owed_rewards::OwedPaypalOffer();
  if (paypal != owed_rewards::PaypalOffer::None) {
    if (!CashOutSwitch::IsOn()) {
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
  if (CashOutSwitch::IsOn() && !CheckNoviceOffer()) return;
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
    if (wallet) level_progress::KeepLevelDiamonds(*wallet);
    if (GameManager* gm = GameManager::Instance()) gm->ChangeState(State::GameState);
    return;
  }
  // Without the services the game is quitting: only the level advances.
  level_progress::FinishLevel(game ? wallet : nullptr, game && CashOutSwitch::IsOn());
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
  if (!CashOutSwitch::IsOn()) {
    if (GameManager* gm = GameManager::Instance()) gm->ChangeState(State::GameState);
    return;
  }
  game->_bPaypalVideo = true;
  PushPanel(UIPanelType::PaypalReward);
}

}  // namespace dg
