/*
 * Puts one sentence on the notice panel and has the panel manager push it. The sentence is written
 * before the push, and when the panel cannot be had it goes to the error log instead. The store's
 * notice takes the same path, after being taken from the store and found not empty.
 */
#include "screens/notice_panel.h"

#include "panels/panel_manager.h"
#include "platform/engine/resources.h"
#include "platform/log/log.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/find_widget.h"
#include "platform/engine/ui/text.h"
#include "services/store_notice.h"

namespace dg {

void NoticePanel::Show(const std::string& sentence) {
  PanelManager* ui = PanelManager::Instance();
  // A missing manager, a missing panel and a panel of another class all end as null here, so one
  // test covers the three.
  auto* panel = ui ? dynamic_cast<NoticePanel*>(ui->GetPanel(UIPanelType::Notice)) : nullptr;
  if (!panel) {
    log::Error("notice panel: cannot be opened; the player is not shown \"" + sentence + "\"");
    return;
  }
  panel->SetContent(sentence);
  ui->PushPanel(UIPanelType::Notice);
}

void NoticePanel::ShowStoreNotice() {
  const std::string sentence = store_notice::Take();
  if (!sentence.empty()) Show(sentence);
}

void NoticePanel::SetContent(const std::string& sentence) {
  if (_txtContent) _txtContent->SetWording(sentence);
}

void NoticePanel::Awake() {
  _txtContent = FindWidget<Text>(gameObject(), kContent, "notice panel");
  _btnClose = FindWidget<Button>(gameObject(), kCloseButton, "notice panel");
  if (_btnClose) _btnClose->AddListener([this] { PanelManager::Instance()->PopPanel(uIPanelType); });
}

}  // namespace dg
