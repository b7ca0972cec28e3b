/*
 * Handles the main menu's buttons and keeps the daily puzzle's button and line up to date. Awake
 * connects each button that was found to its handler. ShowDailyStanding records the day it drew,
 * and Update compares that with today to redraw when the day changes. Start and the daily button
 * both lead to the game state, and differ in whether the progress service holds a daily puzzle at
 * that moment; the other buttons push a panel.
 */
#include "puzzle/menu_manager.h"

#include <string>

#include "core/seams.h"
#include "panels/panel_manager.h"
#include "platform/engine/resources.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/find_widget.h"
#include "services/level_progress.h"
#include "services/audio_manager.h"
#include "platform/log/log.h"
#include "platform/time/date_time.h"
#include "platform/engine/ui/text.h"
#include "platform/locale/catalogue.h"
#include "puzzle/daily_layout.h"
#include "puzzle/level_generator.h"
#include "services/daily_puzzle.h"
#include "services/number_format.h"

namespace dg {

namespace {

constexpr int kClickSound = 1;
constexpr const char* kScreen = "MenuManager";

// The daily button's line, whole sentences with the streak's days as their placeholder.
std::string DailyLine(bool done, int streak) {
  // The formatted number only fills the placeholder; the plural form is chosen from the raw
  // streak.
  const std::string days = NumberFormat::Shown().Whole(streak);
  if (done) return Fill(TrN("Done today. Streak: {0} day", "Done today. Streak: {0} days", streak), {days});
  // A streak of 0 falls through to the general invitation, so "0 days" is not shown for an
  // unfinished day.
  if (streak > 0) return Fill(TrN("Keep your streak: {0} day", "Keep your streak: {0} days", streak), {days});
  return Tr("A new puzzle every day");
}

// Taken from UTC, so the day turns at the same moment in every time zone.
int Today() { return daily_puzzle::DayNumber(DateTime::UtcNow()); }

// Without a panel manager the press has no effect beyond its click sound.
void Push(UIPanelType type) {
  if (PanelManager* ui = PanelManager::Instance()) ui->PushPanel(type);
}

}  // namespace

void MenuManager::Awake() {
  GameObject& self = gameObject();
  _btnStart = FindWidget<Button>(self, "Start", kScreen);
  _btnLevelSelect = FindWidget<Button>(self, "Level Select", kScreen);
  _btnStore = FindWidget<Button>(self, "Store", kScreen);
  _btnSetting = FindWidget<Button>(self, kSettingPath, kScreen);
  _btnDaily = FindWidget<Button>(self, "Daily", kScreen);
  dailyLine_ = FindWidget<Text>(self, "Daily/Streak", kScreen);
  if (_btnDaily) _btnDaily->AddListener([this] { OnDaily(); });
  if (_btnStart) _btnStart->AddListener([this] { OnStartGame(); });
  if (_btnLevelSelect) _btnLevelSelect->AddListener([this] { OnLevelSelect(); });
  if (_btnStore) _btnStore->AddListener([this] { OnStore(); });
  if (_btnSetting) _btnSetting->AddListener([this] { OnSetting(); });
}

void MenuManager::Start() {
  // The settings hold the sound switches, so they are there with cash-out off too.
  if (_btnSetting) _btnSetting->gameObject().SetActive(true);
}

void MenuManager::OnEnable() { ShowDailyStanding(); }

void MenuManager::Update() {
  // A new UTC day while the menu is up (midnight, or a player back the next day).
  if (Today() != shownDay_) ShowDailyStanding();
}

// The daily puzzle is ended before the state changes, so the game state is entered with the normal
// levels in place.
void MenuManager::OnStartGame() {
  AudioManager::Play(kClickSound);
  // Start plays the levels, also after a daily puzzle left for the menu.
  if (LevelProgressService* levels = LevelProgressService::Instance()) levels->EndDaily();
  ChangeGameState(State::GameState);
}

void MenuManager::OnDaily() {
  AudioManager::Play(kClickSound);
  LevelProgressService* levels = LevelProgressService::Instance();
  // Read once, so the done check, the stored day and the layout agree even if midnight passes
  // during the call.
  const int today = Today();
  // The button may have been drawn before the puzzle was finished, so a refused press redraws it.
  if (!levels || daily_puzzle::DoneOn(today)) {
    ShowDailyStanding();
    return;
  }
  // A puzzle already begun today is left as it is and resumed; StartDaily runs only when the
  // service holds another day or none.
  if (levels->DailyDay() != today) {
    levels->StartDaily(today, daily_layout::ForDay(today));
    log::Info("daily puzzle: day " + std::to_string(today) + " " + levelgen::LevelInfoText(levels->DailyLayout()));
  }
  ChangeGameState(State::GameState);
}

void MenuManager::ShowDailyStanding() {
  const int today = Today();
  // Stored before the early return below. Otherwise a menu without the line widget would keep an
  // old day and Update would call this every frame.
  shownDay_ = today;
  const bool done = daily_puzzle::DoneOn(today);
  const int streak = daily_puzzle::CurrentStreak(today);
  // The button is enabled again as well as disabled here, which is what reopens it on a new day.
  if (_btnDaily) _btnDaily->SetInteractable(!done);
  if (!dailyLine_) return;
  dailyLine_->SetText(DailyLine(done, streak));
}

void MenuManager::OnLevelSelect() {
  AudioManager::Play(kClickSound);
  Push(UIPanelType::LevelSelect);
}

void MenuManager::OnStore() {
  AudioManager::Play(kClickSound);
  Push(UIPanelType::PrizeRedeem);
}

void MenuManager::OnSetting() {
  AudioManager::Play(kClickSound);
  Push(UIPanelType::Set);
}

}  // namespace dg
