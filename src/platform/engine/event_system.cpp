/*
 * Turns pointer input into handler calls on scene objects, by two routes. Press, PointerDown and
 * their siblings deliver to an object the caller already has, while the Mouse calls and Scroll
 * raycast a canvas position first. A mouse gesture runs through shared state: MouseDown records
 * what could be clicked or dragged, MouseMove may turn the press into a drag, and MouseUp sends
 * the outcome and clears the record. The remembered objects are held as ObjectRef, so one
 * destroyed in mid-gesture reads as null.
 */
#include "platform/engine/event_system.h"

#include <vector>

namespace dg {
namespace {

constexpr float kDragThreshold = 10.0f;  // canvas pixels before a press becomes a drag

PointerEventData At(Vec2 pos) {
  PointerEventData e;
  e.position = pos;
  return e;
}

// The chain from `o` up to the root.
std::vector<GameObject*> Chain(GameObject* o) {
  std::vector<GameObject*> chain;
  for (; o; o = o->parent()) chain.push_back(o);
  return chain;
}

bool InChain(const std::vector<GameObject*>& chain, GameObject* o) {
  for (GameObject* c : chain)
    if (c == o) return true;
  return false;
}

// Enter and exit go to every object of the chain that the pointer newly entered or left.
template <class H>
void SendToChain(const std::vector<GameObject*>& chain, const std::vector<GameObject*>& except,
                 const std::function<void(H&)>& fn) {
  // Objects present in both chains are skipped: moving between two labels of one panel sends the
  // panel neither an exit nor an enter.
  for (GameObject* o : chain) {
    if (InChain(except, o) || !o->activeInHierarchy()) continue;
    // The index loop reads the size again on each pass because a handler may add a component,
    // which would invalidate iterators.
    for (size_t i = 0; i < o->components().size(); ++i) {
      Component* c = o->components()[i].get();
      if (!c->isActiveAndEnabled()) continue;
      if (auto* h = dynamic_cast<H*>(c)) fn(*h);
    }
  }
}

// The nearest object from `o` up with an enabled handler of type H, or nullptr.
template <class H>
GameObject* NearestHandler(GameObject* o) {
  for (; o; o = o->parent())
    for (auto& c : o->components())
      if (c->isActiveAndEnabled() && dynamic_cast<H*>(c.get())) return o;
  return nullptr;
}

}  // namespace

void EventSystem::Press(GameObject* target) {
  PointerDown(target);
  PointerUp(target);
  Click(target);
}

void EventSystem::PointerDown(GameObject* target) {
  if (!target || !target->activeInHierarchy()) return;
  primaryHeld_ = true;
  pressed_ = target;
  PointerEventData e;
  e.pressed = target;
  ExecuteOnHandlers<IPointerDownHandler>(target, [&](IPointerDownHandler& h) { h.OnPointerDown(e); });
}

void EventSystem::PointerEnter(GameObject* target) {
  if (!target || !target->activeInHierarchy()) return;
  PointerEventData e;
  e.pressed = pressed_.get();
  ExecuteOnHandlers<IPointerEnterHandler>(target, [&](IPointerEnterHandler& h) { h.OnPointerEnter(e); });
}

void EventSystem::PointerExit(GameObject* target) {
  if (!target || !target->activeInHierarchy()) return;
  PointerEventData e;
  ExecuteOnHandlers<IPointerExitHandler>(target, [&](IPointerExitHandler& h) { h.OnPointerExit(e); });
}

void EventSystem::PointerUp(GameObject* target) {
  // Cleared before the target check, so a release over nothing or over an inactive object still
  // ends the hold.
  primaryHeld_ = false;
  if (!target || !target->activeInHierarchy()) return;
  PointerEventData e;
  e.pressed = pressed_.get();
  ExecuteOnHandlers<IPointerUpHandler>(target, [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
}

void EventSystem::Click(GameObject* target) {
  if (!target || !target->activeInHierarchy()) return;
  PointerEventData e;
  ExecuteOnHandlers<IPointerClickHandler>(target, [&](IPointerClickHandler& h) { h.OnPointerClick(e); });
}

void EventSystem::SetHovered(GameObject* hit, const PointerEventData& e) {
  GameObject* old = hovered_.get();
  if (old == hit) return;
  std::vector<GameObject*> oldChain = Chain(old), newChain = Chain(hit);
  // Stored before the handlers run, so a handler that causes another hover update is compared with
  // the new object. Exits then go out before enters.
  hovered_ = hit;
  SendToChain<IPointerExitHandler>(oldChain, newChain, [&](IPointerExitHandler& h) { h.OnPointerExit(e); });
  SendToChain<IPointerEnterHandler>(newChain, oldChain, [&](IPointerEnterHandler& h) { h.OnPointerEnter(e); });
}

void EventSystem::MouseDown(Vec2 pos) {
  PointerEventData e = At(pos);
  GameObject* hit = Raycast(pos);
  // Hover comes first so that a touch with no earlier move still sends enter before down.
  SetHovered(hit, e);
  primaryHeld_ = true;
  pressPos_ = lastPos_ = pos;
  dragStarted_ = false;
  // Both records are emptied before the early return, so a press over nothing cannot click or drag
  // what an earlier press left behind.
  dragging_ = ObjectRef{};
  pressed_ = ObjectRef{};
  if (!hit) return;
  e.pressed = hit;
  GameObject* down = ExecuteOnHandlers<IPointerDownHandler>(hit, [&](IPointerDownHandler& h) { h.OnPointerDown(e); });
  // The object that will get the click: the pressed handler, else the nearest click handler.
  GameObject* clickable = NearestHandler<IPointerClickHandler>(hit);
  // The nearest click handler wins, and the object that took the down event is only the fallback.
  // For a hit on a label inside a button, this stores the button.
  pressed_ = clickable ? clickable : down;
  // Kept apart from the click object: a button inside a draggable list can be clicked, or the list
  // can be dragged from it.
  dragging_ = NearestHandler<IDragHandler>(hit);
}

void EventSystem::MouseMove(Vec2 pos) {
  PointerEventData e = At(pos);
  e.delta = pos - lastPos_;
  lastPos_ = pos;
  SetHovered(Raycast(pos), e);
  GameObject* drag = dragging_.get();
  if (!primaryHeld_ || !drag) return;
  // Distance is measured from the press, not from the last move, so slow steps add up. A press at
  // (0,0) followed by moves to (6,0) and (6,8) gives lengths 6 and 10, and the second starts the
  // drag.
  if (!dragStarted_ && (pos - pressPos_).Length() >= kDragThreshold) {
    dragStarted_ = true;
    pressed_ = ObjectRef{};  // a drag is not a click
    ExecuteOnHandlers<IDragHandler>(drag, [&](IDragHandler& h) { h.OnBeginDrag(e); });
  }
  // Not an else: the move that crosses the threshold sends OnBeginDrag and then OnDrag with the
  // same event.
  if (dragStarted_) ExecuteOnHandlers<IDragHandler>(drag, [&](IDragHandler& h) { h.OnDrag(e); });
}

void EventSystem::MouseUp(Vec2 pos) {
  PointerEventData e = At(pos);
  primaryHeld_ = false;
  GameObject* hit = Raycast(pos);
  GameObject* pressed = pressed_.get();
  // The up event goes to whatever is under the pointer now, which may differ from the object that
  // was pressed.
  if (hit) ExecuteOnHandlers<IPointerUpHandler>(hit, [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
  // OnEndDrag is sent only after an OnBeginDrag; a press that stayed under the threshold ends
  // without either.
  if (GameObject* drag = dragging_.get(); drag && dragStarted_)
    ExecuteOnHandlers<IDragHandler>(drag, [&](IDragHandler& h) { h.OnEndDrag(e); });
  // A click needs the release over the object that took the press.
  if (pressed && hit && (hit == pressed || hit->IsChildOf(pressed)))
    ExecuteOnHandlers<IPointerClickHandler>(pressed, [&](IPointerClickHandler& h) { h.OnPointerClick(e); });
  pressed_ = ObjectRef{};
  dragging_ = ObjectRef{};
  dragStarted_ = false;
}

void EventSystem::Scroll(Vec2 pos, Vec2 delta) {
  PointerEventData e = At(pos);
  e.scrollDelta = delta;
  if (GameObject* hit = Raycast(pos)) ExecuteOnHandlers<IScrollHandler>(hit, [&](IScrollHandler& h) { h.OnScroll(e); });
}

}  // namespace dg
