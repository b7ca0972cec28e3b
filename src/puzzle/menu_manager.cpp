#include "puzzle/menu_manager.h"

#include "core/seams.h"
#include "panels/panel_manager.h"
#include "platform/engine/resources.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/find_widget.h"
#include "services/audio_manager.h"
#include "services/game_service.h"

namespace dg {

namespace {

constexpr int kClickSound = 1;
constexpr const char* kScreen = "MenuManager";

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
  if (_btnStart) _btnStart->AddListener([this] { OnStartGame(); });
  if (_btnLevelSelect) _btnLevelSelect->AddListener([this] { OnLevelSelcet(); });
  if (_btnStore) _btnStore->AddListener([this] { OnStore(); });
  if (_btnSetting) _btnSetting->AddListener([this] { OnSetting(); });
}

void MenuManager::Start() {
  // The settings hold the sound switches, so they are there with cash-out off too.
  if (_btnSetting) _btnSetting->gameObject().SetActive(true);
}

void MenuManager::OnStartGame() {
  AudioManager::Play(kClickSound);
  ChangeGameState(State::GameState);
}

void MenuManager::OnLevelSelcet() {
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
