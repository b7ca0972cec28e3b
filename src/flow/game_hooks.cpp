/*
 * Hands panel requests to one shared hook set, built on first use, and logs the panel's name when
 * unwired.
 */
#include "flow/game_hooks.h"

#include "platform/log/log.h"

namespace dg {

GameHooks& gameHooks() {
  static GameHooks hooks;
  return hooks;
}

void PushPanel(UIPanelType type, const PanelInput& input) {
  if (gameHooks().pushPanel) {
    gameHooks().pushPanel(type, input);
    return;
  }
  log::Warning(std::string("gameHooks().pushPanel is not wired: panel ") + PanelTypeName(type) + " not opened");
}

}  // namespace dg
