#pragma once
// PanelManager: the one place through which the game opens and closes its modal panels.
// A panel is named by its UIPanelType; the manager creates it from its template under
// "SubPanels" on first use, keeps it for reuse and keeps at most one panel open: opening
// a panel closes the one that was open. Opening shows the banner, closing hides it.
//
// It also reaches the two overlays that live in the game scene from the start: the tip
// ("Canvas/TipPanel") and the ad-wait overlay ("Canvas/LoadingPanel").
//
// A panel that hides itself (the novice offer once its time is up) is no longer open: it
// leaves the stack, and the banner goes with the last open panel. The manager notices at
// once when this happens while the panel opens, otherwise by the end of the frame.
//
// The manager lives on the singleton host, across scene loads; the panels and overlays
// belong to the game scene. When that scene goes away (and comes back) the manager forgets
// the panels it held and finds the new scene's objects again.
//
// Main thread only.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/singleton.h"
#include "panels/base_panel.h"
#include "panels/ui_panel_type.h"
#include "platform/engine/game_object.h"

namespace dg {

class TipPanel;
class LoadingPanel;

class PanelManager final : public Singleton<PanelManager> {
 public:
  // The cached panel of `type`, created from its template on the first request (named
  // after the type, e.g. "PaypalReward"). nullptr, with an error line, for a type without
  // a template (ExchangeRecord), a template that cannot be loaded or one without a
  // BasePanel component.
  BasePanel* GetPanel(UIPanelType type);
  // Shows the banner, closes the open panel (if any) and opens the panel of `type`.
  void PushPanel(UIPanelType type);
  // Closes the open panel, whatever its type, then hides the banner. `type` names the
  // panel the caller means to close; it is not consulted.
  void PopPanel(UIPanelType type);

  // The open panel, or nullptr.
  BasePanel* TopPanel();
  // True when the open panel is the one of `type`.
  bool IsOpen(UIPanelType type);

  // Shows the tip, then sets its text.
  void OpenTipPanel(const std::string& content);

  // Stores `action` as the ad-wait overlay's action and shows the overlay (a visible one
  // keeps its running timer; only the action is replaced).
  void OpenLoadingPanel(std::function<void()> action);
  // Stops the ad-wait overlay: its pending step is cancelled and it is hidden.
  void HideLoadingPanel();

  // The tip of the current game scene; nullptr when the scene has none.
  TipPanel* tipPanel();
  // The ad-wait overlay of the current game scene; nullptr when the scene has none.
  LoadingPanel* loadingPanel();

 protected:
  // Fills the path table and finds the scene objects.
  void init() override;
  // Lets go of a panel that hid itself since the last frame.
  void Update() override;

 private:
  struct CachedPanel {
    ObjectRef object;
    BasePanel* panel = nullptr;
  };
  // Drops panels whose objects are gone (their scene was unloaded).
  void ForgetLostPanels();
  // Takes panels that hid themselves off the stack; true when there were any.
  bool EraseHiddenPanels();
  // ForgetLostPanels and EraseHiddenPanels; the banner goes when that leaves none open.
  void DropHiddenPanels();
  // Takes the top panel off the stack and hides it (when its object is still there).
  void CloseTop();
  GameObject* PanelParent();
  void BindSceneObjects();

  std::map<UIPanelType, std::string> _dicPanelPath;
  std::map<UIPanelType, CachedPanel> _dicPanel;
  std::vector<CachedPanel> _stcPanel;
  int pushDepth_ = 0;  // PushPanel calls under way (closing a panel may push another)
  ObjectRef _tfParent;
  ObjectRef tipObject_;
  TipPanel* tipPanel_ = nullptr;
  ObjectRef loadingObject_;
  LoadingPanel* loadingPanel_ = nullptr;
};

}  // namespace dg
