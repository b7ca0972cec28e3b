#include "screens/settings_panel.h"

#include "panels/balance_texts.h"
#include "panels/panel_manager.h"
#include "platform/engine/game_object.h"
#include "platform/engine/resources.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/find_widget.h"
#include "platform/engine/ui/image.h"
#include "platform/engine/ui/text.h"
#include "platform/locale/catalogue.h"
#include "services/cash_out_switch.h"
#include "services/shown_language.h"

namespace dg {

namespace {
constexpr std::string_view kScreen = "SettingsPanel";
constexpr const char* kOnFace = "Art/button_green.svg";
constexpr const char* kOffFace = "Art/button_grey.svg";

using sound_switches::Switch;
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
  _btnLanguage = FindWidget<Button>(self, "BG/Language", kScreen);
  _btnStatistics = FindWidget<Button>(self, "BG/Statistics", kScreen);
}

void SettingsPanel::Start() {
  // The history replaces this panel: closing it returns to the screen beneath.
  if (_btnGift) _btnGift->AddListener([] { PanelManager::Instance()->PushPanel(UIPanelType::Gift); });
  if (_btnExit) _btnExit->AddListener([] { PanelManager::Instance()->PopPanel(UIPanelType::Set); });
  if (_btnStatistics) _btnStatistics->AddListener([] { PanelManager::Instance()->PushPanel(UIPanelType::Statistics); });
  for (const auto& entry : {std::pair{_btnSound, Switch::Sound}, std::pair{_btnMusic, Switch::Music},
                            std::pair{_btnVibration, Switch::Vibration}}) {
    // Plain copies: a lambda may not capture a structured binding in every compiler we build with.
    Button* button = entry.first;
    const Switch which = entry.second;
    if (!button) continue;
    button->AddListener([this, button, which] {
      sound_switches::Set(which, !sound_switches::IsOn(which));
      ShowSwitch(button, which);
    });
  }
  if (_btnLanguage)
    _btnLanguage->AddListener([this] {
      shown_language::Choose(shown_language::Next());
      ShowLanguage();
      ShowSwitches();
    });
  BindBalanceTexts(_txtPaypalShow, _txtDiamondShow);
  ShowSwitches();
  ShowLanguage();
}

void SettingsPanel::ShowLanguage() {
  if (!_btnLanguage) return;
  if (GameObject* state = _btnLanguage->gameObject().Find("State"))
    if (auto* text = state->GetComponent<Text>()) text->SetText(Catalogue::Shown().ownName);
}

void SettingsPanel::OnEnable() {
  ShowSwitches();
  // The balances box and the history are about dollars; the diamonds stay.
  const bool cashOut = CashOutSwitch::IsOn();
  for (const char* part : {"Balance", "PaypalShow", "Gift"})
    if (GameObject* o = gameObject().Find(part)) o->SetActive(cashOut);
}

void SettingsPanel::ShowSwitches() {
  if (GameObject* line = gameObject().Find("BG/NoSound")) line->SetActive(!sound_switches::HasSoundDevice());
  ShowSwitch(_btnSound, Switch::Sound);
  ShowSwitch(_btnMusic, Switch::Music);
  ShowSwitch(_btnVibration, Switch::Vibration);
}

void SettingsPanel::ShowSwitch(Button* button, Switch which) {
  if (!button) return;
  const bool on = sound_switches::IsOn(which);
  // Without a sound device the sound and music switches keep the player's choice for a
  // later start, but their faces are grey: nothing is heard either way.
  const bool heard = which == Switch::Vibration || sound_switches::HasSoundDevice();
  if (auto* face = button->gameObject().GetComponent<Image>()) face->sprite = on && heard ? kOnFace : kOffFace;
  if (GameObject* state = button->gameObject().Find("State"))
    if (auto* text = state->GetComponent<Text>()) text->SetWording(on ? N_("ON") : N_("OFF"));
}

}  // namespace dg
