/*
 * Fills the level-complete banner from a finish, counts its diamonds up frame by frame and passes
 * on the player's choice. mode_ decides what a press does: run the stored callback once, fall back
 * to a plain change of game state, or nothing. OpenPanel resets mode_ to Plain, so Present has to
 * come after it, or the callbacks are not used. Both buttons end in Leave, and Withdraw takes the
 * choice away without a press.
 */
#include "puzzle/between_levels_panel.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "core/seams.h"
#include "panels/panel_manager.h"
#include "platform/engine/resources.h"
#include "platform/engine/tween.h"
#include "platform/engine/world.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/find_widget.h"
#include "platform/engine/ui/image.h"
#include "platform/engine/ui/text.h"
#include "platform/locale/catalogue.h"
#include "services/balance_format.h"
#include "services/level_progress.h"
#include "services/number_format.h"
#include "services/owed_rewards.h"
#include "services/player_service.h"

namespace dg {

namespace {

constexpr const char* kScreen = "BetweenLevelsPanel";

// The banner's line under the stars, a whole sentence in the shown language.
std::string BannerLine(const LevelFinish& finish, bool daily) {
  // The order of these tests matters: a daily puzzle with neither stars nor diamonds reads as
  // skipped, not as already paid.
  if (daily && finish.stars == 0) return Tr("Skipped: today's puzzle does not count.");
  if (daily && finish.diamonds == 0) return Tr("Today's puzzle was already paid.");
  if (daily)
    return Fill(TrN("Daily streak: {0} day", "Daily streak: {0} days in a row", finish.streak),
                {NumberFormat::Shown().Whole(finish.streak)});
  if (finish.stars == 0) return Tr("Skipped: no stars this time.");
  return finish.stars == 3 ? Tr("Every tile is covered. Well done!") : Tr("Three stars: no hint, few steps back.");
}

const Color kStarLit = Color::FromHex("#FFFFFF");
const Color kStarDim = Color::FromHex("#5E574D59");

}  // namespace

void BetweenLevelsPanel::Awake() {
  // Taken before any slide has moved the panel; HidePanel returns it to this spot.
  _v3OriginPos = transform().localPosition();
  GameObject& self = gameObject();
  _btnContinue = FindWidget<Button>(self, "Continue", kScreen);
  _btnHome = FindWidget<Button>(self, "Home", kScreen);
  title_ = FindWidget<Text>(self, "Ribbon/Title", kScreen);
  message_ = FindWidget<Text>(self, "Message", kScreen);
  diamonds_ = FindWidget<Text>(self, "Diamonds/Count", kScreen);
  starRow_ = self.Find("Stars");
  for (int i = 0; i < 3; ++i) stars_[i] = FindWidget<Image>(self, "Stars/Star" + std::to_string(i + 1), kScreen);
  // The callback is looked up at the press, so this one listener serves whatever the latest
  // Present stored.
  if (_btnContinue) _btnContinue->AddListener([this] { Leave(onNext_, State::GameState); });
  if (_btnHome) _btnHome->AddListener([this] { Leave(onHome_, State::MenuState); });
}

void BetweenLevelsPanel::Present(const LevelFinish& finish, std::function<void()> onNext,
                                 std::function<void()> onHome) {
  onNext_ = std::move(onNext);
  onHome_ = std::move(onHome);
  mode_ = Mode::Presented;
  const bool daily = finish.kind == LevelFinish::Kind::Daily;
  if (title_)
    title_->SetText(daily ? Tr("Daily puzzle complete")
                          : Fill(Tr("Level {0} complete"), {NumberFormat::Shown().Whole(finish.level)}));
  if (starRow_) starRow_->SetActive(!daily);
  for (int i = 0; i < 3; ++i)
    if (stars_[i]) stars_[i]->color = i < finish.stars ? kStarLit : kStarDim;
  if (message_) message_->SetText(BannerLine(finish, daily));
  // A negative amount counts as 0, which leaves Update nothing to do.
  targetDiamonds_ = std::max(finish.diamonds, 0);
  counted_ = 0;
  ShowCount(0);
}

void BetweenLevelsPanel::Update() {
  // Also the idle case: without a finish both numbers start at 0.
  if (shownDiamonds_ >= targetDiamonds_) return;
  counted_ += world().deltaTime();
  const float part = std::min(counted_ / kCountSeconds, 1.0f);
  // The small addend keeps a product that rounding left just under a whole number from losing one.
  // With 10 diamonds, 0.4 s of the 0.8 gives part 0.5 and shows 5; at part 1 the full target is
  // shown and the count ends.
  ShowCount(static_cast<int>(std::floor(part * static_cast<float>(targetDiamonds_) + 1e-3f)));
}

void BetweenLevelsPanel::ShowCount(int diamonds) {
  // Kept even without a text widget, since Update ends its count by this number.
  shownDiamonds_ = diamonds;
  if (diamonds_) diamonds_->SetText(Fill(Tr("+{0}"), {FormatDiamonds(diamonds)}));
}

void BetweenLevelsPanel::Leave(std::function<void()>& then, State fallback) {
  if (mode_ == Mode::Left) return;
  if (mode_ == Mode::Plain) {
    ChangeGameState(fallback);
    return;
  }
  // Only the first press counts: both choices are taken before anything runs.
  std::function<void()> choice = std::move(then);
  onNext_ = nullptr;
  onHome_ = nullptr;
  mode_ = Mode::Left;
  if (!choice) return;
  // Closes before the choice runs, so the choice finds the banner gone and may open panels or
  // change state itself.
  if (PanelManager* panels = PanelManager::Instance(); panels && panels->IsOpen(UIPanelType::Midfield))
    panels->PopPanel(UIPanelType::Midfield);
  choice();
}

void BetweenLevelsPanel::Withdraw() {
  // A plain banner keeps its fallback buttons, and a choice already taken is left alone.
  if (mode_ != Mode::Presented) return;
  onNext_ = nullptr;
  onHome_ = nullptr;
  mode_ = Mode::Left;
}

void BetweenLevelsPanel::OpenPanel() {
  mode_ = Mode::Plain;
  // Needs the PlayerService to exist by the time the banner opens.
  level_progress::KeepLevelDiamonds(*PlayerService::Instance());
  SlideTo({0, 0, 0});
}

void BetweenLevelsPanel::HidePanel() { SlideTo(_v3OriginPos); }

void BetweenLevelsPanel::SlideTo(Vec3 local) {
  // Two slides at once would pull the same transform to different places, as when the banner is
  // hidden while still sliding in.
  if (slide_) slide_->Kill();
  slide_ = tween::LocalMove(transform(), local, kSlideSeconds);
  slide_->SetTarget(&gameObject());
}

}  // namespace dg
