#pragma once
// The call the game flow's states make into the screens (the panel manager), as a hook that WireGameHooks (flow/game_wiring.h) fills, so a test can build the
// game manager alone and watch what its states ask of the screens.
//
// An unwired hook logs a warning naming itself and does nothing. Tests may replace hooks;
// GameTest restores them afterwards. Main thread only.
#include <functional>
#include <string>

#include "panels/ui_panel_type.h"

namespace dg {

struct GameHooks {
  // Opens a modal panel: PanelManager::Instance()->PushPanel(type). Wired by the panel manager.
  std::function<void(UIPanelType)> pushPanel;
};

GameHooks& gameHooks();

// The hook, doing nothing (with a warning) when unwired.
void PushPanel(UIPanelType type);

}  // namespace dg
