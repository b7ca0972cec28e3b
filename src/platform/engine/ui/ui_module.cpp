/*
 * Finds the widget under a pointer position and makes the widget types known to the component
 * registry. RaycastUi walks the tree of each root depth-first, and Visit overwrites its result
 * with every later match, so the graphic drawn last wins. Registration happens once per process,
 * while World is handed the raycaster on each call.
 */
#include "platform/engine/ui/ui_module.h"

#include "platform/engine/event_system.h"
#include "platform/engine/resources.h"
#include "platform/engine/world.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/canvas_group.h"
#include "platform/engine/ui/image.h"
#include "platform/engine/ui/input_field.h"
#include "platform/engine/ui/layout_group.h"
#include "platform/engine/ui/reading_direction.h"
#include "platform/engine/ui/safe_area_inset.h"
#include "platform/engine/ui/scroll_rect.h"
#include "platform/engine/ui/skeleton_animation.h"
#include "platform/engine/ui/slider.h"
#include "platform/engine/ui/text.h"

namespace dg {
namespace {

template <class T>
void Reg() {
  ComponentRegistry::Instance().Register<T>(T::kTypeName);
}

bool InsideMasks(const GameObject& o, Vec2 p) {
  // Starts at the parent, so a mask never clips its own graphic. Nested masks must all contain the
  // point.
  for (const GameObject* a = o.parent(); a; a = a->parent())
    if (a->GetComponent<RectMask>()) {
      Vec3 local = a->transform().WorldMatrix().Inverse().Apply({p.x, p.y, 0});
      if (!a->transform().rect().Contains({local.x, local.y})) return false;
    }
  return true;
}

bool Blocked(const GameObject& o) {
  // Starts at the object itself, unlike InsideMasks, so a group also lets pointers through its own
  // graphic.
  for (const GameObject* a = &o; a; a = a->parent())
    if (auto* g = a->GetComponent<CanvasGroup>(); g && g->enabled() && !g->blocksRaycasts) return true;
  return false;
}

// Depth-first in drawing order; the last hit is the topmost.
void Visit(const GameObject& o, Vec2 p, GameObject*& hit) {
  if (!o.activeInHierarchy()) return;
  if (auto* g = o.GetComponent<Graphic>();
      g && g->enabled() && g->raycastTarget && g->HitTest(p) && InsideMasks(o, p) && !Blocked(o))
    hit = const_cast<GameObject*>(&o);
  // Children are visited even when the parent was missed, so a child that sticks out of its parent
  // can still be hit.
  for (int i = 0; i < o.childCount(); ++i) Visit(*o.child(i), p, hit);
}

}  // namespace

GameObject* RaycastUi(const World& world, Vec2 p) {
  GameObject* hit = nullptr;
  for (auto& r : world.roots()) Visit(*r, p, hit);
  return hit;
}

void RegisterWidgets() {
  static const bool registered = [] {
    Reg<Image>();
    Reg<Text>();
    Reg<Button>();
    Reg<Slider>();
    Reg<InputField>();
    Reg<ScrollRect>();
    Reg<CanvasGroup>();
    Reg<RectMask>();
    Reg<VerticalLayoutGroup>();
    Reg<GridLayoutGroup>();
    Reg<SafeAreaInset>();
    Reg<SkeletonAnimation>();
    Reg<ReadingDirection>();
    return true;
  }();
  (void)registered;
  World::SetPointerTargets(&RaycastUi);
}

}  // namespace dg
