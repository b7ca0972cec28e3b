/*
 * Fills in and closes the panel that announces won boost charges: Deserialize supplies the count
 * text, Awake wires the close button, and OnEnable writes the amount at each showing.
 */
#include "tree/congratulation_panel.h"

#include <string>

#include "panels/panel_manager.h"
#include "platform/locale/catalogue.h"
#include "platform/engine/component_data.h"
#include "platform/log/log.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/find_widget.h"
#include "platform/engine/ui/text.h"
#include "services/number_format.h"

namespace dg {

void CongratulationPanel::Deserialize(const ComponentData& d) { d.Ref("_txtRewardCount", _txtRewardCount); }

void CongratulationPanel::Awake() {
  close_ = FindWidget<Button>(gameObject(), kCloseButton, "congratulation panel");
  if (close_) close_->AddListener([this] { Hide(); });
  // Relies on Deserialize having run first; without the text the panel still opens and closes,
  // showing no amount.
  if (!_txtRewardCount) log::Error("congratulation panel: \"" + gameObject().Path() + "\" has no count text");
}

void CongratulationPanel::OnEnable() {
  if (_txtRewardCount) _txtRewardCount->SetText(Fill(Tr("x{0}"), {NumberFormat::Shown().Whole(input().charges)}));
}

void CongratulationPanel::Hide() { PanelManager::Instance()->PopPanel(uIPanelType); }

}  // namespace dg
