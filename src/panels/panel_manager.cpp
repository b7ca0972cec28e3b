#include "panels/panel_manager.h"

#include <type_traits>
#include <variant>

#include "panels/panel_with_input.h"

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
  return std::erase_if(_stcPanel, [](const CachedPanel& p) { return !p.object->activeSelf(); }) > 0;
}

void PanelManager::DropHiddenPanels() {
  ForgetLostPanels();
  // A push under way shows its own panel with the banner that it has just shown.
  if (EraseHiddenPanels() && _stcPanel.empty() && pushDepth_ == 0) panel_banner::Hide();
}

void PanelManager::Update() { DropHiddenPanels(); }

void PanelManager::CloseTop() {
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
    gameObject().world().Destroy(object);
    return nullptr;
  }
  panel->uIPanelType = type;
  _dicPanel[type] = CachedPanel{object, panel};
  return panel;
}

const PanelInput*& PanelInputOfCreation() {
  static const PanelInput* creation = nullptr;
  return creation;
}

namespace {
// Whether `panel` takes the input (every panel takes none, std::monostate); with `give`
// it receives it.
bool HandOver(BasePanel& panel, const PanelInput& input, bool give) {
  return std::visit(
      [&panel, give]<class Input>(const Input& value) {
        if constexpr (std::is_same_v<Input, std::monostate>) {
          return true;
        } else {
          auto* receiver = dynamic_cast<PanelWithInput<Input>*>(&panel);
          if (receiver && give) receiver->Receive(value);
          return receiver != nullptr;
        }
      },
      input);
}
}  // namespace

void PanelManager::PushPanel(UIPanelType type, const PanelInput& input) {
  ForgetLostPanels();
  const bool created = !_dicPanel.contains(type);
  BasePanel* panel = nullptr;
  {
    CreatingWith creation(input);
    panel = GetPanel(type);
  }
  if (panel && !HandOver(*panel, input, /*give=*/false)) {
    log::Error(std::string("PanelManager: panel ") + PanelTypeName(type) +
               " does not take what its opener hands over; it stays closed");
    // Made just now, it showed itself: it is not left up without being open.
    if (created) panel->gameObject().SetActive(false);
    return;
  }
  panel_banner::Show();
  ForgetLostPanels();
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
  _stcPanel.push_back(_dicPanel[type]);
  BasePanel* opening = _stcPanel.back().panel;
  opening->ForgetInput();
  HandOver(*opening, input, /*give=*/true);
  opening->OpenPanel();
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
  loading->SetCallBack(std::move(action));
  loading->gameObject().SetActive(true);
}

void PanelManager::HideLoadingPanel() {
  if (LoadingPanel* loading = loadingPanel()) loading->Stop();
}

}  // namespace dg
