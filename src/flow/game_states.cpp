#include "flow/game_states.h"

#include "ads/mediation_ads.h"
#include "flow/game_hooks.h"
#include "flow/game_manager.h"
#include "panels/loading_panel.h"
#include "panels/panel_manager.h"
#include "platform/engine/world.h"
#include "platform/log/log.h"
#include "platform/engine/ui/canvas_group.h"
#include "puzzle/board_control.h"
#include "puzzle/between_levels_panel.h"
#include "services/cash_out_switch.h"
#include "services/daily_puzzle.h"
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
      PushPanel(UIPanelType::PaypalReward,
                PaypalRewardOffer{.videoAllowed = paypal == owed_rewards::PaypalOffer::LevelReward});
      return;
    }
  }
  if (int offer = owed_rewards::OwedDiamondOffer(); offer > 0) {
    log::Info("rewards owed from before: the diamond reward panel opens again");
    PushPanel(UIPanelType::DiamondReward, DiamondRewardOffer{.prize = offer});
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
  LevelProgressService* levels = LevelProgressService::Instance();
  BoardControl* board = BoardControl::Instance();
  // A finish by a path earns stars; a paid skip comes here with the board unfinished.
  const bool byPath = board && board->levelComplete();
  const int stars = byPath ? board->attemptStars() : 0;
  finish_ = {};
  finish_.stars = stars;
  if (levels && wallet && levels->DailyDay() > 0) {
    // The daily puzzle: the day counts once, and a skipped one counts for nothing.
    finish_.kind = LevelFinish::Kind::Daily;
    if (byPath) finish_.diamonds = daily_puzzle::FinishDay(levels->DailyDay());
    else log::Info("daily puzzle: skipped; the day does not count");
    finish_.streak = daily_puzzle::CurrentStreak(levels->DailyDay());
    level_progress::KeepLevelDiamonds(*wallet);
  } else if (levels && wallet && levels->ReplayLevel() > 0) {
    // A level replayed from the list: its diamonds stay paid and a better finish raises its
    // stars, but progress never goes back or forward and there is no level reward; play
    // goes on at the player's own level.
    finish_.kind = LevelFinish::Kind::Replay;
    finish_.level = levels->ReplayLevel();
    finish_.diamonds = wallet->PickedLevelDiamonds();
    levels->EndReplay();
    level_progress::FinishReplay(*wallet, finish_.level, stars);
  } else {
    finish_.level = level_progress::StoredLevel();
    finish_.diamonds = wallet ? wallet->PickedLevelDiamonds() : 0;
    // Without the services the game is quitting: only the level advances.
    level_progress::FinishLevel(levels ? wallet : nullptr, levels && CashOutSwitch::IsOn(), stars);
  }
  if (!wallet || !levels) return;
  waiting_ = true;
  waited_ = 0;
  bannerTime_ = -1;
  SetMainInteractable(false);
}

void MidfieldState::ExitState() {
  waiting_ = false;
  bannerTime_ = -1;
  SetMainInteractable(true);
  if (PanelManager* panels = PanelManager::Instance(); panels && panels->IsOpen(UIPanelType::Midfield))
    panels->PopPanel(UIPanelType::Midfield);
}

void MidfieldState::InState() {
  GameManager* gm = GameManager::Instance();
  if (!gm) return;
  if (bannerTime_ >= 0 && finish_.kind == LevelFinish::Kind::Level) {
    // A level's banner gives way to its reward by itself; NEXT only makes it sooner.
    bannerTime_ += gm->world().deltaTime();
    if (bannerTime_ + 1e-3f >= kBannerSeconds) LeaveBanner(/*toMenu=*/false);
    return;
  }
  if (!waiting_) return;
  waited_ += gm->world().deltaTime();
  // Frame times add up in float: a hair short of the second counts as the second.
  if (waited_ + 1e-3f < kFinishMomentSeconds) return;
  waiting_ = false;
  ShowBanner();
}

void MidfieldState::ShowBanner() {
  PanelManager* panels = PanelManager::Instance();
  if (panels) PushPanel(UIPanelType::Midfield);
  auto* banner = panels ? dynamic_cast<BetweenLevelsPanel*>(panels->GetPanel(UIPanelType::Midfield)) : nullptr;
  if (!banner) {
    log::Error("level complete: there is no level-complete banner; the game goes on without it");
    LeaveBanner(/*toMenu=*/false);
    return;
  }
  bannerTime_ = 0;
  banner->Present(
      finish_, [this] { LeaveBanner(/*toMenu=*/false); }, [this] { LeaveBanner(/*toMenu=*/true); });
}

void MidfieldState::LeaveBanner(bool toMenu) {
  bannerTime_ = -1;
  if (PanelManager* panels = PanelManager::Instance(); panels && panels->IsOpen(UIPanelType::Midfield)) {
    if (auto* banner = dynamic_cast<BetweenLevelsPanel*>(panels->GetPanel(UIPanelType::Midfield))) banner->Withdraw();
    panels->PopPanel(UIPanelType::Midfield);
  }
  SetMainInteractable(true);
  GameManager* gm = GameManager::Instance();
  LevelProgressService* levels = LevelProgressService::Instance();
  if (!gm || !levels) return;  // the game is quitting
  if (finish_.kind == LevelFinish::Kind::Daily) {
    // The day's diamonds land with the banner's close; play goes back to the levels.
    owed_rewards::PayDailyDiamonds();
    levels->EndDaily();
  }
  if (toMenu) {
    gm->ChangeState(State::MenuState);
    return;
  }
  if (finish_.kind != LevelFinish::Kind::Level || !CashOutSwitch::IsOn()) {
    gm->ChangeState(State::GameState);
    return;
  }
  PushPanel(UIPanelType::PaypalReward, PaypalRewardOffer{.videoAllowed = true});
}

}  // namespace dg
