/*
 * Turns a key into a button press or a move of the focus ring on the top layer, which is the open
 * panel or else the scene's canvas. OnKey picks the layer, offers the key to the screen's taker
 * when no panel is open, collects the layer's pressable buttons afresh and then acts on them. The
 * ring and its button are file-wide state, held by object references that read as empty once the
 * object is destroyed.
 */
#include "panels/key_navigation.h"

#include <algorithm>
#include <vector>

#include "panels/base_panel.h"
#include "panels/panel_manager.h"
#include "platform/engine/event_system.h"
#include "platform/engine/world.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/image.h"

namespace dg {
namespace {

constexpr const char* kCanvas = "Canvas";
constexpr const char* kSubPanels = "SubPanels";
constexpr const char* kRingName = "FocusRing";
// The ring: bars a little outside the button, over whatever it shows.
constexpr float kRingMargin = 8;
constexpr float kRingWidth = 5;
constexpr Color kRingColor{0.12f, 0.39f, 0.85f,
                           1.0f};  // a strong blue: reads on the cream panels and the green buttons

ObjectRef screenKeysOwner;
std::function<bool(InputKey)> screenKeys;
ObjectRef focusedObject;
ObjectRef ringObject;

// The buttons a player could press now under `root`, in drawing order (later on top);
// the panels' parent is left out of the screen's layer.
void CollectButtons(GameObject* root, bool skipPanels, std::vector<Button*>& out) {
  if (!root || !root->activeInHierarchy()) return;
  if (skipPanels && root->name() == kSubPanels) return;
  if (Button* b = root->GetComponent<Button>(); b && b->enabled() && b->IsInteractable()) out.push_back(b);
  // A parent comes before its children and siblings follow in index order, so the vector ends with
  // what is drawn last. Both the focus steps and Topmost rely on this order.
  for (int i = 0; i < root->childCount(); ++i) CollectButtons(root->child(i), skipPanels, out);
}

struct Layer {
  GameObject* root = nullptr;
  bool isPanel = false;
};

Layer TopLayer(World& world) {
  PanelManager* ui = PanelManager::Instance();
  // TopPanel first lets go of panels that hid themselves, so such a panel no longer takes the
  // keys.
  if (BasePanel* top = ui ? ui->TopPanel() : nullptr) return {&top->gameObject(), true};
  return {world.FindObject(kCanvas), false};
}

std::vector<Button*> ButtonsOf(const Layer& layer) {
  std::vector<Button*> buttons;
  CollectButtons(layer.root, !layer.isPanel, buttons);
  return buttons;
}

// The topmost button of the layer that `pick` accepts.
Button* Topmost(const std::vector<Button*>& buttons, const std::function<bool(const Button&)>& pick) {
  for (auto it = buttons.rbegin(); it != buttons.rend(); ++it)
    if (pick(**it)) return *it;
  return nullptr;
}

void HideRing() {
  if (GameObject* ring = ringObject.get()) ring->world().Destroy(ring);
  ringObject = {};
  focusedObject = {};
}

// Four bars just outside the button's rectangle, over whatever it shows.
void ShowRingOn(Button& button) {
  HideRing();
  GameObject& target = button.gameObject();
  World& world = target.world();
  GameObject* ring = world.CreateObject(kRingName, &target);
  RectTransform& frame = ring->transform();
  frame.anchorMin = {0, 0};
  frame.anchorMax = {1, 1};
  // The frame stretches with the button and adds the margin on both sides: a 200 by 80 button gets
  // a frame of 216 by 96.
  frame.sizeDelta = {2 * kRingMargin, 2 * kRingMargin};
  frame.anchoredPosition = {0, 0};
  struct Bar {
    Vec2 anchorMin, anchorMax, size;
  };
  const Bar bars[] = {
      {{0, 1}, {1, 1}, {kRingWidth, kRingWidth}},  // top
      {{0, 0}, {1, 0}, {kRingWidth, kRingWidth}},  // bottom
      {{0, 0}, {0, 1}, {kRingWidth, kRingWidth}},  // left
      {{1, 0}, {1, 1}, {kRingWidth, kRingWidth}},  // right
  };
  for (const Bar& bar : bars) {
    GameObject* side = world.CreateObject("Side", ring);
    RectTransform& place = side->transform();
    place.anchorMin = bar.anchorMin;
    place.anchorMax = bar.anchorMax;
    place.sizeDelta = bar.size;
    place.anchoredPosition = {0, 0};
    auto* image = side->AddComponent<Image>();
    image->color = kRingColor;
    // The bars lie over the button's edge and must not catch the taps meant for it.
    image->raycastTarget = false;
  }
  ringObject = ring;
  focusedObject = &target;
}

void MoveFocus(const std::vector<Button*>& buttons, int step) {
  if (buttons.empty()) return HideRing();
  Button* now = KeyNavigation::Focused();
  auto at = std::find(buttons.begin(), buttons.end(), now);
  const int count = static_cast<int>(buttons.size());
  int index;
  // Without a focus in this layer, a step forward starts at the first button and a step back at
  // the last. Otherwise the index wraps; the added count is needed because % keeps the sign: with
  // 4 buttons, index 0 and step -1, -1 % 4 is -1, and (-1 + 4) % 4 gives 3.
  if (at == buttons.end()) index = step > 0 ? 0 : count - 1;
  else index = ((static_cast<int>(at - buttons.begin()) + step) % count + count) % count;
  ShowRingOn(*buttons[static_cast<size_t>(index)]);
}

void Press(World& world, Button* button) {
  if (!button) return;
  // The ring goes before the press, since the press may close the panel or change the scene that
  // holds the button.
  HideRing();
  world.events().Press(&button->gameObject());
}

}  // namespace

void KeyNavigation::SetScreenKeys(GameObject* owner, std::function<bool(InputKey)> taker) {
  screenKeysOwner = owner;
  screenKeys = std::move(taker);
}

Button* KeyNavigation::Focused() {
  GameObject* o = focusedObject.get();
  // The focus is checked at each call, so a button that was hidden or made non-interactable loses
  // it without any notice. The enabled flag is not tested here; OnKey's comparison with the
  // collected buttons covers that.
  Button* b = o && o->activeInHierarchy() ? o->GetComponent<Button>() : nullptr;
  return b && b->IsInteractable() ? b : nullptr;
}

void KeyNavigation::OnKey(InputKey key) {
  PanelManager* ui = PanelManager::Instance();
  if (!ui) return;
  World& world = ui->gameObject().world();
  const Layer layer = TopLayer(world);
  // A key the taker used ends here and removes the ring, so a later Confirm cannot press a button
  // focused before the player went back to the screen's own keys.
  if (!layer.isPanel && screenKeysOwner && screenKeys && screenKeys(key)) return HideRing();
  const std::vector<Button*> buttons = ButtonsOf(layer);
  // A ring left on a button of a layer below (a panel opened since) is no focus.
  if (Focused() && std::find(buttons.begin(), buttons.end(), Focused()) == buttons.end()) HideRing();
  switch (key) {
    case InputKey::Back:
      if (layer.isPanel)
        Press(world, Topmost(buttons, [](const Button& b) { return b.gameObject().name() == "Exit"; }));
      return;
    case InputKey::Confirm:
      Press(world, Focused() ? Focused() : Topmost(buttons, [](const Button& b) { return b.main; }));
      return;
    case InputKey::Next:
    case InputKey::Down:
    case InputKey::Right: return MoveFocus(buttons, +1);
    case InputKey::Previous:
    case InputKey::Up:
    case InputKey::Left: return MoveFocus(buttons, -1);
    case InputKey::StepBack:
    case InputKey::Fullscreen: return;
  }
}

}  // namespace dg
