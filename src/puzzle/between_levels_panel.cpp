#include "puzzle/between_levels_panel.h"

#include "core/seams.h"
#include "platform/engine/resources.h"
#include "platform/engine/tween.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/find_widget.h"
#include "services/level_progress.h"
#include "services/owed_rewards.h"
#include "services/player_service.h"

namespace dg {

namespace {

constexpr const char* kScreen = "BetweenLevelsPanel";

}  // namespace

void BetweenLevelsPanel::Awake() {
  _v3OriginPos = transform().localPosition();
  GameObject& self = gameObject();
  _btnContinue = FindWidget<Button>(self, "Continue", kScreen);
  _btnHome = FindWidget<Button>(self, "Home", kScreen);
  if (_btnContinue) _btnContinue->AddListener([] { ChangeGameState(State::GameState); });
  if (_btnHome) _btnHome->AddListener([] { ChangeGameState(State::MenuState); });
}

void BetweenLevelsPanel::OpenPanel() {
  level_progress::KeepLevelDiamonds(*PlayerService::Instance());
  SlideTo({0, 0, 0});
}

void BetweenLevelsPanel::HidePanel() { SlideTo(_v3OriginPos); }

void BetweenLevelsPanel::SlideTo(Vec3 local) {
  if (slide_) slide_->Kill();
  slide_ = tween::LocalMove(transform(), local, kSlideSeconds);
  slide_->SetTarget(&gameObject());
}

}  // namespace dg
