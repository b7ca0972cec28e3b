#pragma once
// Pointer events. Input backends (the window, the headless driver, tests) call the entry
// points below; components receive events by implementing the handler interfaces.
//
// Delivery to a target: the event goes to the handlers on the target object, or, when it
// has none, to the nearest ancestor that has one (a tap on a button's label reaches the
// button). Inactive objects and disabled components receive nothing.
#include <functional>

#include "platform/engine/game_object.h"
#include "platform/engine/input_key.h"
#include "platform/engine/math.h"

namespace dg {

struct PointerEventData {
  Vec2 position{};     // canvas position
  Vec2 delta{};        // movement since the last event (drag, scroll)
  Vec2 scrollDelta{};  // wheel
  GameObject* pressed = nullptr;
};

class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(const PointerEventData& e) = 0;
};
class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(const PointerEventData& e) = 0;
};
class IPointerEnterHandler {
 public:
  virtual ~IPointerEnterHandler() = default;
  virtual void OnPointerEnter(const PointerEventData& e) = 0;
};
class IPointerExitHandler {
 public:
  virtual ~IPointerExitHandler() = default;
  virtual void OnPointerExit(const PointerEventData& e) = 0;
};
class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(const PointerEventData& e) = 0;
};
class IDragHandler {
 public:
  virtual ~IDragHandler() = default;
  virtual void OnBeginDrag(const PointerEventData&) {}
  virtual void OnDrag(const PointerEventData& e) = 0;
  virtual void OnEndDrag(const PointerEventData&) {}
};
class IScrollHandler {
 public:
  virtual ~IScrollHandler() = default;
  virtual void OnScroll(const PointerEventData& e) = 0;
};

class EventSystem {
 public:
  // ---- Delivery to a known object (headless driver, tests) ----
  // press: down, then up and click, on `target`.
  void Press(GameObject* target);
  void PointerDown(GameObject* target);
  void PointerEnter(GameObject* target);
  void PointerExit(GameObject* target);
  void PointerUp(GameObject* target);
  void Click(GameObject* target);

  // ---- Pointer positions in canvas space (window input) ----
  // Each finds the topmost raycast target under the pointer; enter/exit follow the pointer
  // while it moves, with the primary button held or not.
  void MouseDown(Vec2 canvasPos);
  void MouseMove(Vec2 canvasPos);
  void MouseUp(Vec2 canvasPos);
  void Scroll(Vec2 canvasPos, Vec2 delta);

  // ---- Keys (window, gamepad, headless driver) ----
  // A key the player pressed, for the game's key router (set by the game's wiring; the
  // engine itself answers no key).
  void KeyDown(InputKey key) {
    if (keyRouter) keyRouter(key);
  }
  static inline std::function<void(InputKey)> keyRouter;

  // True while the primary pointer (left button or a finger) is held.
  bool primaryHeld() const { return primaryHeld_; }
  void SetPrimaryHeld(bool held) { primaryHeld_ = held; }

  // The topmost object whose graphic takes raycasts at `canvasPos` (the World sets it to
  // the widgets' raycast, World::SetPointerTargets).
  std::function<GameObject*(Vec2)> raycaster;
  GameObject* Raycast(Vec2 canvasPos) const { return raycaster ? raycaster(canvasPos) : nullptr; }

 private:
  void SetHovered(GameObject* hit, const PointerEventData& e);
  ObjectRef hovered_;
  ObjectRef pressed_;
  ObjectRef dragging_;
  Vec2 pressPos_{};
  Vec2 lastPos_{};
  bool primaryHeld_ = false;
  bool dragStarted_ = false;
};

// Calls fn on every enabled handler of type H on the object that handles events of that
// type for `target` (see above). Returns the object reached, or nullptr.
template <class H>
GameObject* ExecuteOnHandlers(GameObject* target, const std::function<void(H&)>& fn) {
  for (GameObject* o = target; o; o = o->parent()) {
    if (!o->activeInHierarchy()) return nullptr;
    bool any = false;
    for (size_t i = 0; i < o->components().size(); ++i) {
      Component* c = o->components()[i].get();
      if (!c->isActiveAndEnabled()) continue;
      if (auto* h = dynamic_cast<H*>(c)) {
        any = true;
        fn(*h);
        if (!o->activeInHierarchy()) break;
      }
    }
    if (any) return o;
  }
  return nullptr;
}

}  // namespace dg
