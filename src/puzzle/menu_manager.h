#pragma once
// MenuManager: the start menu ("Canvas/Menu") with its four buttons: "Start" (play),
// "Level Select", "Store" (the gift-card prizes) and, one level down under the top bar,
// "Setting" — shown with the server switch on or off, since the settings hold the sound
// switches. Each plays the click first.
// The menu object itself is shown and hidden by the menu state.
#include "platform/engine/component.h"

namespace dg {

class Button;

class MenuManager final : public Component {
 public:
  static constexpr const char* kSettingPath = "TopBar/Setting";

  Button* _btnStart = nullptr;
  Button* _btnLevelSelect = nullptr;
  Button* _btnStore = nullptr;
  Button* _btnSetting = nullptr;

  void OnStartGame();
  void OnLevelSelect();
  void OnStore();
  void OnSetting();

  // Finds and wires the four buttons.
  void Awake() override;
  // Shows the Setting button.
  void Start() override;
};

}  // namespace dg
