#pragma once
// SettingsPanel: the settings panel, opened from the start menu. Three switches, "BG/Sound",
// "BG/Music" and "BG/Vibration", turn the effects, the background music and vibration on
// and off at once and for the next start (services/sound_switches.h); each shows "ON" or
// "OFF" in its "State" text and a green or grey face. On a machine without a sound device
// the line "BG/NoSound" says so and the sound and music switches have grey faces (their
// choice is kept for a start that has one). With the cash-out switch on it also
// shows the two balances and leads to the withdrawal history ("Gift"), which replaces it;
// with it off the panel shows nothing that concerns dollars (the balances box, the dollar
// display and the history are hidden). "Balance" is a plain box holding the balances:
// nothing is wired to it. "BG/Statistics" opens the player's figures over it.
// Below the sound switches, the display settings (services/display_settings.h):
// "BG/TextSize" steps through 100%, 125% and 150% (its "State" says which), and
// "BG/ReducedMotion" and "BG/HighContrast" are switches like the three above, off at first.
#include "panels/base_panel.h"
#include "services/sound_switches.h"

namespace dg {

class Button;
class Text;

class SettingsPanel final : public BasePanel {
 public:
  Text* _txtPaypalShow = nullptr;
  Text* _txtDiamondShow = nullptr;
  Button* _btnGift = nullptr;
  Button* _btnBalance = nullptr;
  Button* _btnExit = nullptr;
  Button* _btnSound = nullptr;
  Button* _btnMusic = nullptr;
  Button* _btnVibration = nullptr;
  Button* _btnTextSize = nullptr;
  Button* _btnReducedMotion = nullptr;
  Button* _btnHighContrast = nullptr;
  Button* _btnLanguage = nullptr;    // steps through the shipped languages
  Button* _btnStatistics = nullptr;  // "BG/Statistics": the player's figures (StatisticsPanel)

  // Finds the widgets.
  void Awake() override;
  // Wires "Gift", "Exit" and the switches and registers the balance displays.
  void Start() override;
  // Shows the switches as stored and hides the dollar parts while cash-out is off.
  void OnEnable() override;

 private:
  void ShowSwitch(Button* button, sound_switches::Switch which);
  void ShowDisplaySettings();
  void ShowSwitches();
  // The language button's state: the shown language in its own name.
  void ShowLanguage();
};

}  // namespace dg
