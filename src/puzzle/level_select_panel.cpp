/*
 * Runs the level list from opening to the start of play. Start and OpenPanel both go through
 * ShowProgress, which reads the stored level, sizes the list and has it fill rows through BindRow.
 * BindRow hands each row its level, progress and best stars and routes its press to PlayLevel.
 * PlayLevel tells the progress service what to play, closes the panel, rebuilds the board and
 * switches to the game state.
 */
#include "puzzle/level_select_panel.h"

#include <algorithm>
#include <string>

#include "core/seams.h"
#include "panels/balance_texts.h"
#include "panels/panel_manager.h"
#include "platform/engine/game_object.h"
#include "platform/engine/resources.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/find_widget.h"
#include "platform/engine/ui/text.h"
#include "puzzle/board_control.h"
#include "puzzle/level_item.h"
#include "puzzle/scroll_move.h"
#include "services/audio_manager.h"
#include "services/balance_format.h"
#include "services/level_progress.h"
#include "services/level_stars.h"
#include "services/player_service.h"

namespace dg {

namespace {
constexpr const char* kScreen = "LevelSelectPanel";
constexpr int kClickSound = 1;
// The current level's row is shown this many rows below the top, so finished ones show above it.
constexpr int kRowsAboveCurrent = 2;
}  // namespace

void LevelSelectPanel::Awake() {
  GameObject& self = gameObject();
  _btnExit = FindWidget<Button>(self, "Exit", kScreen);
  _txtPaypalShow = FindWidget<Text>(self, "PaypalShow/Paypal", kScreen);
  _txtDiamondShow = FindWidget<Text>(self, "DiamondShow/Diamond", kScreen);
  list_ = FindWidget<ScrollMove>(self, "List", kScreen);
}

void LevelSelectPanel::Start() {
  if (_btnExit)
    _btnExit->AddListener([] {
      if (PanelManager* ui = PanelManager::Instance()) ui->PopPanel(UIPanelType::LevelSelect);
    });
  // The wallet never drops a listener and outlives the panel: each checks the panel is there.
  ObjectRef alive = &gameObject();
  PlayerService* wallet = PlayerService::Instance();
  // The captured alive reference is tested before any member is read, since this may be gone by
  // the time the wallet calls.
  wallet->PaypalNumAddListener([this, alive](float paypal) {
    if (alive && _txtPaypalShow) _txtPaypalShow->SetText(FormatPaypal(paypal));
  });
  wallet->DiamondNumAddListener([this, alive](int diamonds) {
    if (alive && _txtDiamondShow) _txtDiamondShow->SetText(FormatDiamonds(diamonds));
  });
  ShowDollarsBySwitch(_txtPaypalShow);
  ShowProgress();
}

// Progress may have moved since the panel was last shown, so the rows are worked out again on each
// opening.
void LevelSelectPanel::OpenPanel() {
  BasePanel::OpenPanel();
  ShowProgress();
}

// With 280 layouts, level 5 gives 280 rows, level 280 gives 281 and level 300 gives 301.
int LevelSelectPanel::RowCountFor(int currentLevel, int layouts) { return std::max(layouts, currentLevel + 1); }

void LevelSelectPanel::ShowProgress() {
  if (!list_) return;
  // Stored values below 1 count as level 1, so the first row is Current and not Locked. BindRow
  // and PlayLevel compare against this field, so it is set before the list is filled.
  currentLevel_ = std::max(1, level_progress::StoredLevel());
  LevelProgressService* levels = LevelProgressService::Instance();
  int layouts = levels ? static_cast<int>(levels->Layouts().size()) : 0;
  list_->SetRowBinder([this](GameObject* item, int row) { BindRow(item, row); });
  // Rows count from 0: for level 10 the first row is 10 - 1 - 2 = 7, which is level 8, so 8 and 9
  // stand above it. Levels 1 and 2 give a negative row.
  list_->ShowRows(RowCountFor(currentLevel_, layouts), currentLevel_ - 1 - kRowsAboveCurrent);
}

// Row objects are recycled, so the name, the contents and onPick are all replaced for the new row.
void LevelSelectPanel::BindRow(GameObject* item, int row) {
  int level = row + 1;
  item->SetName("Level " + std::to_string(level));
  LevelItem* row_item = item->GetComponent<LevelItem>();
  if (!row_item) return;
  row_item->Show(level, ProgressOfLevel(level, currentLevel_), level_stars::BestStars(level));
  row_item->onPick = [this](int picked) { PlayLevel(picked); };
}

void LevelSelectPanel::PlayLevel(int level) {
  // A locked level is refused before the click sound and before anything changes.
  if (ProgressOfLevel(level, currentLevel_) == LevelProgress::Locked) return;
  AudioManager::Play(kClickSound);
  LevelProgressService* levels = LevelProgressService::Instance();
  if (!levels) return;
  // Finished levels are passed by number; 0 stands for the current level. This precedes
  // InitChessBoard so that the board is built for the picked level.
  levels->PlayFromList(level < currentLevel_ ? level : 0);
  if (PanelManager* ui = PanelManager::Instance()) ui->PopPanel(UIPanelType::LevelSelect);
  // A fresh board of the picked level, whatever was left on the board before.
  if (BoardControl* board = BoardControl::Instance()) board->InitChessBoard();
  ChangeGameState(State::GameState);
}

}  // namespace dg
