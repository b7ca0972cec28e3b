/*
 * Brings up the game scene with a scripted ad SDK and gives the tests short ways to drive and read
 * it. The constructor installs the SDK and seeds the store, then Boot loads the scene. The helpers
 * for state, panels and services follow Instance() pointers without checking them, so they belong
 * after Boot.
 */
#include "screens/screens_fixture.h"

#include <stdexcept>

#include "flow/game_manager.h"
#include "panels/base_panel.h"
#include "panels/panel_manager.h"
#include "platform/engine/game_object.h"
#include "platform/drivers/store/key_value_store.h"
#include "platform/engine/ui/button.h"
#include "services/cash_out_switch.h"
#include "services/game_service.h"
#include "services/player_service.h"

namespace dg::testing {

ScreensTest::ScreensTest() {
  hostServices.ads = &ads;
  // The one-day novice offer has passed: play opens no panel by itself.
  store().SetString("NoviceRewards", "2025/12/01 00:00:00");
}

void ScreensTest::Boot(bool serverSwitch) {
  // Has to come before the scene loads, so that its objects already start with cash-out off. With
  // the argument true, the switch is left as it is.
  if (!serverSwitch) CashOutSwitch::Set(false);
  LoadScene(1);
  ASSERT_NE(GameManager::Instance(), nullptr) << "the game scene has no GameManager";
}

void ScreensTest::Play() { GameManager::Instance()->ChangeState(State::GameState); }

State ScreensTest::CurrentState() { return GameManager::Instance()->stateMachine.CurState(); }

PanelManager& ScreensTest::panels() { return *PanelManager::Instance(); }
PlayerService& ScreensTest::wallet() { return *PlayerService::Instance(); }
GameService& ScreensTest::game() { return *GameService::Instance(); }

std::string ScreensTest::OpenPanel() {
  BasePanel* top = panels().TopPanel();
  return top ? PanelTypeName(top->uIPanelType) : "";
}

bool ScreensTest::IsOpen(UIPanelType type) { return panels().IsOpen(type); }

std::string ScreensTest::PanelPath(UIPanelType type) { return std::string("/Canvas/SubPanels/") + PanelTypeName(type); }

bool ScreensTest::Interactable(std::string_view path) { return ButtonAt(path).IsInteractable(); }

void ScreensTest::WatchVideo() {
  ads.CompleteVideo();
  // Without this frame the reward would still be pending when the caller checks its effects.
  Step();
}

int ScreensTest::Events(std::string_view name) {
  int n = 0;
  for (const std::string& e : analytics.names())
    if (e == name) ++n;
  return n;
}

}  // namespace dg::testing
