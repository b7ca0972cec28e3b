/*
 * Creates panels on demand, keeps them for reuse and holds the banner in step with the open one.
 * _dicPanel caches created panels by type, while _stcPanel holds what is open; both keep an object
 * reference beside the raw pointer, so entries of an unloaded scene can be dropped before the
 * pointer is used. PushPanel and PopPanel change the stack, and Update and TopPanel sweep out
 * panels that hid themselves. The tip and the ad-wait overlay are found in the scene, not created,
 * and looked up again once their object is gone.
 */
#include "panels/panel_manager.h"

#include "panels/loading_panel.h"
#include "panels/panel_banner.h"
#include "panels/tip_panel.h"
#include "platform/engine/resources.h"
#include "platform/engine/world.h"
#include "platform/log/log.h"

namespace dg {

namespace {
constexpr const char* kCanvas = "Canvas";
constexpr const char* kSubPanels = "SubPanels";
constexpr const char* kTipPanel = "TipPanel";
constexpr const char* kLoadingPanel = "LoadingPanel";
constexpr UIPanelType kAllTypes[] = {
    UIPanelType::Midfield,
    UIPanelType::LuckySpin,
    UIPanelType::PrizeRedeem,
    UIPanelType::Gift,
    UIPanelType::Set,
    UIPanelType::LevelSelect,
    UIPanelType::ExchangeRecord,
    UIPanelType::Redeem,
    UIPanelType::RedeemConfirmPanel,
    UIPanelType::PaypalReward,
    UIPanelType::DiamondReward,
    UIPanelType::NoviceRedeem,
    UIPanelType::AutoEarnPanel,
    UIPanelType::ClickDoublePanel,
    UIPanelType::CongratulationAutoPanel,
    UIPanelType::CongratulationDoublePanel,
    UIPanelType::Notice,
    UIPanelType::WelcomeBack,
    UIPanelType::Statistics,
};
}  // namespace

void PanelManager::init() {
  // A type without a template path gets no entry, which is how GetPanel later recognises it and
  // reports the error.
  for (UIPanelType type : kAllTypes)
    if (auto path = PanelTemplatePath(type)) _dicPanelPath[type] = *path;
  BindSceneObjects();
}

void PanelManager::BindSceneObjects() {
  World& world = gameObject().world();
  _tfParent = world.FindObject(kSubPanels);
  GameObject* canvas = world.FindObject(kCanvas);
  GameObject* tip = canvas ? canvas->Find(kTipPanel) : nullptr;
  tipObject_ = tip;
  tipPanel_ = tip ? tip->GetComponent<TipPanel>() : nullptr;
  GameObject* loading = canvas ? canvas->Find(kLoadingPanel) : nullptr;
  loadingObject_ = loading;
  loadingPanel_ = loading ? loading->GetComponent<LoadingPanel>() : nullptr;
}

void PanelManager::ForgetLostPanels() {
  std::erase_if(_dicPanel, [](const auto& entry) { return !entry.second.object; });
  std::erase_if(_stcPanel, [](const CachedPanel& p) { return !p.object; });
}

bool PanelManager::EraseHiddenPanels() {
  // Reads the object without a null test, so ForgetLostPanels must have run just before; each
  // caller does that.
  return std::erase_if(_stcPanel, [](const CachedPanel& p) { return !p.object->activeSelf(); }) > 0;
}

void PanelManager::DropHiddenPanels() {
  ForgetLostPanels();
  // A push under way shows its own panel with the banner that it has just shown.
  if (EraseHiddenPanels() && _stcPanel.empty() && pushDepth_ == 0) panel_banner::Hide();
}

void PanelManager::Update() { DropHiddenPanels(); }

void PanelManager::CloseTop() {
  // The entry is copied and popped before HidePanel runs, because hiding a panel may push another
  // one. Popping afterwards would take the new panel off the stack instead of this one.
  CachedPanel open = _stcPanel.back();
  _stcPanel.pop_back();
  if (open.object) open.panel->HidePanel();
  ForgetLostPanels();
}

GameObject* PanelManager::PanelParent() {
  if (!_tfParent) BindSceneObjects();
  if (!_tfParent) log::Error("PanelManager: no scene object \"SubPanels\" to create panels under");
  return _tfParent.get();
}

TipPanel* PanelManager::tipPanel() {
  if (!tipObject_) BindSceneObjects();
  // The raw pointer counts only while its object reference is alive; after a scene change it would
  // point at a destroyed component. loadingPanel() follows the same rule.
  return tipObject_ ? tipPanel_ : nullptr;
}

LoadingPanel* PanelManager::loadingPanel() {
  if (!loadingObject_) BindSceneObjects();
  return loadingObject_ ? loadingPanel_ : nullptr;
}

BasePanel* PanelManager::GetPanel(UIPanelType type) {
  ForgetLostPanels();
  if (auto it = _dicPanel.find(type); it != _dicPanel.end()) return it->second.panel;
  auto path = _dicPanelPath.find(type);
  if (path == _dicPanelPath.end()) {
    log::Error(std::string("PanelManager: panel type ") + PanelTypeName(type) + " has no template");
    return nullptr;
  }
  GameObject* parent = PanelParent();
  if (!parent) return nullptr;
  GameObject* object = gameObject().world().resources().Instantiate(path->second, parent);
  if (!object) {
    log::Error("PanelManager: panel " + std::string(PanelTypeName(type)) + " could not be created from \"" +
               path->second + "\"");
    return nullptr;
  }
  object->SetName(PanelTypeName(type));
  auto* panel = object->GetComponent<BasePanel>();
  if (!panel) {
    log::Error("PanelManager: template \"" + path->second + "\" has no panel component on its root");
    // The instance already hangs under the panels' parent, so it is destroyed here; otherwise
    // every further request would leave one more unusable object there.
    gameObject().world().Destroy(object);
    return nullptr;
  }
  panel->uIPanelType = type;
  // Cached only after all the checks have passed, so a failed creation is tried again at the next
  // request.
  _dicPanel[type] = CachedPanel{object, panel};
  return panel;
}

void PanelManager::PushPanel(UIPanelType type) {
  panel_banner::Show();
  BasePanel* panel = GetPanel(type);
  ForgetLostPanels();
  // Panels that hid themselves leave without a second HidePanel call. The banner stays untouched,
  // as this push has just shown it.
  EraseHiddenPanels();
  if (!panel) {
    // Nothing to open: keep what is open, and no banner without a panel.
    if (_stcPanel.empty()) panel_banner::Hide();
    return;
  }
  // Closing a panel may open another (the PayPal reward's close changes the game state,
  // which may offer the novice withdrawal): close until none is open, so one stays open.
  ++pushDepth_;
  while (!_stcPanel.empty()) CloseTop();
  // The stack is empty at this point, even after a nested push. If closing A pushes B, the inner
  // call opens B, the loop above then closes B as well, and only then does the requested panel go
  // on the stack.
  _stcPanel.push_back(_dicPanel[type]);
  _stcPanel.back().panel->OpenPanel();
  // Lowered before the final sweep, which hides the banner only at depth 0. A panel that hid
  // itself in OpenPanel thus takes the banner along, while the sweep of a nested push, still at
  // depth 1, leaves it for the outer panel.
  --pushDepth_;
  // A panel with nothing to show hides itself as it opens: it is not left open behind the banner.
  DropHiddenPanels();
}

void PanelManager::PopPanel(UIPanelType /*type*/) {
  ForgetLostPanels();
  EraseHiddenPanels();  // already hidden: nothing to close
  if (!_stcPanel.empty()) CloseTop();
  // A panel opened while the last one closed keeps its banner.
  if (_stcPanel.empty()) panel_banner::Hide();
}

BasePanel* PanelManager::TopPanel() {
  // The query may change state: it sweeps first, so a panel that hid itself earlier in this frame
  // is not reported as open, and the banner may go with it.
  DropHiddenPanels();
  return _stcPanel.empty() ? nullptr : _stcPanel.back().panel;
}

bool PanelManager::IsOpen(UIPanelType type) {
  BasePanel* top = TopPanel();
  return top && top->uIPanelType == type;
}

void PanelManager::OpenTipPanel(const std::string& content) {
  TipPanel* tip = tipPanel();
  if (!tip) {
    log::Error("PanelManager: no \"Canvas/TipPanel\" in the scene; the tip \"" + content + "\" is not shown");
    return;
  }
  tip->gameObject().SetActive(true);
  tip->SetContent(content);
}

}  // namespace dg

namespace dg {

void PanelManager::OpenLoadingPanel(std::function<void()> action) {
  LoadingPanel* loading = loadingPanel();
  if (!loading) {
    log::Error("PanelManager: no \"Canvas/LoadingPanel\" in the scene; the ad-wait overlay is not shown");
    return;
  }
  // Hiding the overlay clears its action, so each opening has to store one again. It is stored
  // before the overlay is activated, so the timer that OnEnable arms finds it in place.
  loading->SetCallBack(std::move(action));
  loading->gameObject().SetActive(true);
}

void PanelManager::HideLoadingPanel() {
  if (LoadingPanel* loading = loadingPanel()) loading->Stop();
}

}  // namespace dg
