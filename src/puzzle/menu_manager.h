#pragma once
// MenuManager: the start menu ("Canvas/Menu") with its buttons: "Start" (play),
// "Level Select", "Store" (the gift-card prizes), "Daily" (the day's puzzle,
// puzzle/daily_layout.h; its "Daily/Streak" line says where the streak stands, and once
// the day's puzzle is done the button waits for tomorrow) and, one level down under the top
// bar, "Setting" — shown with the server switch on or off, since the settings hold the
// sound switches. Each plays the click first.
// The menu object itself is shown and hidden by the menu state.
#include "platform/engine/component.h"

namespace dg {

class Button;
class Text;

class MenuManager final : public Component {
 public:
  static constexpr const char* kSettingPath = "TopBar/Setting";

  Button* _btnStart = nullptr;
  Button* _btnLevelSelect = nullptr;
  Button* _btnStore = nullptr;
  Button* _btnSetting = nullptr;
  Button* _btnDaily = nullptr;

  void OnStartGame();
  void OnLevelSelcet();
  void OnStore();
  void OnSetting();
  // Plays today's daily puzzle, unless it is done today.
  void OnDaily();
  // The daily button's line and whether it can be pressed, for the streak as it stands now.
  void ShowDailyStanding();

  // Finds and wires the four buttons.
  void Awake() override;
  // Shows the Setting button.
  void Start() override;
  // The daily button as it stands each time the menu shows.
  void OnEnable() override;
  // Shows the daily button again when the UTC day has changed.
  void Update() override;

 private:
  Text* dailyLine_ = nullptr;
  int shownDay_ = 0;  // the UTC day the daily button was last shown for
};

}  // namespace dg
