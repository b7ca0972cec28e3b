/*
 * Finds the widgets in Awake, wires them in Start and paints the buttons from the current
 * settings. A press changes the setting through its service and then reads it back to repaint, so
 * the panel keeps no copy of a setting that could drift. ShowButton paints both the sound switches
 * and the display settings, and OnEnable repaints them at each showing.
 */
#include "screens/settings_panel.h"

#include <string>

#include "panels/balance_texts.h"
#include "panels/panel_manager.h"
#include "platform/engine/game_object.h"
#include "platform/engine/resources.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/find_widget.h"
#include "platform/engine/ui/image.h"
#include "platform/engine/ui/text.h"
#include "platform/engine/world.h"
#include "platform/locale/catalogue.h"
#include "services/cash_out_switch.h"
#include "services/display_settings.h"
#include "services/shown_language.h"

namespace dg {

namespace {
constexpr std::string_view kScreen = "SettingsPanel";
constexpr const char* kOnFace = "Art/button_green.svg";
constexpr const char* kOffFace = "Art/button_grey.svg";

using sound_switches::Switch;

// A setting's button: its "State" text, and a green face when `green`, else grey.
void ShowButton(Button* button, bool green, const std::string& state) {
  // Callers pass their buttons unchecked, so a missing one is dropped here.
  if (!button) return;
  // Face and text are handled apart: a button without an image still gets its new text.
  if (auto* face = button->gameObject().GetComponent<Image>()) face->sprite = green ? kOnFace : kOffFace;
  if (GameObject* stateObject = button->gameObject().Find("State"))
    if (auto* text = stateObject->GetComponent<Text>()) text->SetWording(state);
}
}  // namespace

void SettingsPanel::Awake() {
  GameObject& self = gameObject();
  FindBalanceTexts(self, kScreen, _txtPaypalShow, _txtDiamondShow);
  _btnGift = FindWidget<Button>(self, "Gift", kScreen);
  _btnBalance = FindWidget<Button>(self, "Balance", kScreen);
  _btnExit = FindWidget<Button>(self, "Exit", kScreen);
  _btnSound = FindWidget<Button>(self, "BG/Sound", kScreen);
  _btnMusic = FindWidget<Button>(self, "BG/Music", kScreen);
  _btnVibration = FindWidget<Button>(self, "BG/Vibration", kScreen);
  _btnTextSize = FindWidget<Button>(self, "BG/TextSize", kScreen);
  _btnReducedMotion = FindWidget<Button>(self, "BG/ReducedMotion", kScreen);
  _btnHighContrast = FindWidget<Button>(self, "BG/HighContrast", kScreen);
  _btnLanguage = FindWidget<Button>(self, "BG/Language", kScreen);
  _btnStatistics = FindWidget<Button>(self, "BG/Statistics", kScreen);
}

void SettingsPanel::Start() {
  // The history replaces this panel: closing it returns to the screen beneath.
  if (_btnGift) _btnGift->AddListener([] { PanelManager::Instance()->PushPanel(UIPanelType::Gift); });
  if (_btnExit) _btnExit->AddListener([] { PanelManager::Instance()->PopPanel(UIPanelType::Set); });
  if (_btnStatistics) _btnStatistics->AddListener([] { PanelManager::Instance()->PushPanel(UIPanelType::Statistics); });
  // The three switches share one handler, and each pair ties a button to the setting it flips.
  for (const auto& entry : {std::pair{_btnSound, Switch::Sound}, std::pair{_btnMusic, Switch::Music},
                            std::pair{_btnVibration, Switch::Vibration}}) {
    // Plain copies: a lambda may not capture a structured binding in every compiler we build with.
    Button* button = entry.first;
    const Switch which = entry.second;
    if (!button) continue;
    button->AddListener([this, button, which] {
      // Flips the value held by the service at the press, not the one on the button's face, then
      // repaints this button alone.
      sound_switches::Set(which, !sound_switches::IsOn(which));
      ShowSwitch(button, which);
    });
  }
  // The listeners below capture this reference, which binds them to the World itself and not to
  // the local name. They can therefore run after Start has returned, but the World must outlive
  // them.
  World& world = gameObject().world();
  if (_btnTextSize)
    _btnTextSize->AddListener([this, &world] {
      // The service picks the next size; the repaint then reads the percentage back from it.
      display_settings::NextTextSize(world);
      ShowDisplaySettings();
    });
  if (_btnReducedMotion)
    _btnReducedMotion->AddListener([this, &world] {
      display_settings::SetReducedMotion(world, !display_settings::ReducedMotion());
      ShowDisplaySettings();
    });
  if (_btnHighContrast)
    _btnHighContrast->AddListener([this, &world] {
      display_settings::SetHighContrast(world, !display_settings::HighContrast());
      ShowDisplaySettings();
    });
  if (_btnLanguage)
    _btnLanguage->AddListener([this] {
      // The choice comes before the repaint because ShowLanguage reads the shown catalogue, and
      // would otherwise write the earlier language's name.
      shown_language::Choose(shown_language::Next());
      ShowLanguage();
      ShowSwitches();
    });
  BindBalanceTexts(_txtPaypalShow, _txtDiamondShow);
  ShowSwitches();
  // The language text is written here and after a press; OnEnable does not refresh it.
  ShowLanguage();
}

void SettingsPanel::ShowLanguage() {
  if (!_btnLanguage) return;
  // The name goes in through SetText, unlike the states in ShowButton, which use SetWording.
  if (GameObject* state = _btnLanguage->gameObject().Find("State"))
    if (auto* text = state->GetComponent<Text>()) text->SetText(Catalogue::Shown().ownName);
}

void SettingsPanel::OnEnable() {
  ShowSwitches();
  // The balances box and the history are about dollars; the diamonds stay.
  const bool cashOut = CashOutSwitch::IsOn();
  // The parts are set both ways, so they come back at the next showing after the switch turns on.
  // A part that is not found is skipped.
  for (const char* part : {"Balance", "PaypalShow", "Gift"})
    if (GameObject* o = gameObject().Find(part)) o->SetActive(cashOut);
}

void SettingsPanel::ShowSwitches() {
  if (GameObject* line = gameObject().Find("BG/NoSound")) line->SetActive(!sound_switches::HasSoundDevice());
  ShowSwitch(_btnSound, Switch::Sound);
  ShowSwitch(_btnMusic, Switch::Music);
  ShowSwitch(_btnVibration, Switch::Vibration);
  // The display settings are repainted here too, so OnEnable and the language button need only
  // this one call.
  ShowDisplaySettings();
}

void SettingsPanel::ShowSwitch(Button* button, Switch which) {
  // Without a sound device the sound and music switches keep the player's choice for a
  // later start, but their faces are grey: nothing is heard either way.
  const bool on = sound_switches::IsOn(which);
  // Vibration needs no sound device, so its face follows its value alone.
  const bool heard = which == Switch::Vibration || sound_switches::HasSoundDevice();
  // The text tells the choice and the face tells its effect: sound switched on without a device
  // reads "ON" on a grey face.
  ShowButton(button, on && heard, on ? N_("ON") : N_("OFF"));
}

void SettingsPanel::ShowDisplaySettings() {
  // Text size has no off state, so its face stays green and only the text changes, for example to
  // "125%".
  ShowButton(_btnTextSize, true, std::to_string(display_settings::TextSizePercent()) + "%");
  const bool still = display_settings::ReducedMotion(), contrast = display_settings::HighContrast();
  ShowButton(_btnReducedMotion, still, still ? N_("ON") : N_("OFF"));
  ShowButton(_btnHighContrast, contrast, contrast ? N_("ON") : N_("OFF"));
}

}  // namespace dg
