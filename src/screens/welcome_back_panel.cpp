/*
 * Builds the sentence about the offline diamonds, writes it on the panel and then pushes the
 * panel, so the text is in place when it opens. An amount of zero or less opens nothing, and a
 * panel that cannot be had leaves only an error in the log.
 */
#include "screens/welcome_back_panel.h"

#include "panels/panel_manager.h"
#include "platform/locale/catalogue.h"
#include "platform/log/log.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/find_widget.h"
#include "platform/engine/ui/text.h"
#include "screens/offline_earnings.h"
#include "services/number_format.h"

namespace dg {

std::string WelcomeBackPanel::Sentence(int diamonds, double secondsAway) {
  // The count picks singular or plural and is then formatted for its place: 3 diamonds after 95 s
  // read "Your tree earned 3 diamonds in 1 min".
  return Fill(TrN("Your tree earned {0} diamond in {1}", "Your tree earned {0} diamonds in {1}", diamonds),
              {NumberFormat::Shown().Whole(diamonds), FormatTimeAway(secondsAway)});
}

void WelcomeBackPanel::Show(int diamonds, double secondsAway) {
  if (diamonds <= 0) return;
  PanelManager* ui = PanelManager::Instance();
  auto* panel = ui ? dynamic_cast<WelcomeBackPanel*>(ui->GetPanel(UIPanelType::WelcomeBack)) : nullptr;
  if (!panel) {
    // The diamonds are credited all the same; only the word of them is lost.
    log::Error("welcome-back panel: cannot be opened; the player is not told of " + std::to_string(diamonds) +
               " offline diamonds");
    return;
  }
  // Without its text widget the panel still opens, just without the sentence.
  if (panel->_txtContent) panel->_txtContent->SetText(Sentence(diamonds, secondsAway));
  ui->PushPanel(UIPanelType::WelcomeBack);
}

void WelcomeBackPanel::Awake() {
  _txtContent = FindWidget<Text>(gameObject(), kContent, "welcome-back panel");
  _btnCollect = FindWidget<Button>(gameObject(), kCollectButton, "welcome-back panel");
  if (_btnCollect) _btnCollect->AddListener([this] { PanelManager::Instance()->PopPanel(uIPanelType); });
}

}  // namespace dg
