#pragma once
// Base of every panel the panel manager opens: a component on the panel's root object.
// The manager calls OpenPanel to show it and HidePanel to close it; the usual panel
// activates and deactivates its object, so its OnEnable/OnDisable run at every opening.
#include "panels/ui_panel_type.h"
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"

namespace dg {

class BasePanel : public Component {
 public:
  // The type under which the manager created this panel.
  UIPanelType uIPanelType = UIPanelType::Midfield;

  virtual void OpenPanel() { gameObject().SetActive(true); }
  // Part of the panel contract; nothing calls it.
  virtual void TransitionAnimation() {}
  virtual void HidePanel() { gameObject().SetActive(false); }
  // Drops what the last opener handed over (panels/panel_with_input.h); the manager calls
  // it before every opening.
  virtual void ForgetInput() {}
};

}  // namespace dg
