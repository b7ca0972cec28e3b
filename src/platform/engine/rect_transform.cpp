/*
 * Works out an object's rectangle and matrices on demand from its anchors and its parent's
 * rectangle, climbing to the root, whose parent rectangle is the canvas. Nothing is cached, so a
 * change to a parent shows at the next call. The setters run the same formulas backwards and store
 * the result in sizeDelta, anchoredPosition and localZ.
 */
#include "platform/engine/rect_transform.h"

#include "platform/engine/game_object.h"
#include "platform/engine/world.h"

namespace dg {

RectTransform* RectTransform::parent() const {
  GameObject* p = owner_.parent();
  return p ? &p->transform() : nullptr;
}

Rect RectTransform::ParentRect() const {
  if (RectTransform* p = parent()) return p->rect();
  return CanvasRect(owner_.world().CanvasSize());
}

Rect RectTransform::rect() const { return RectIn(ParentRect()); }

Rect RectTransform::RectIn(const Rect& pr) const {
  // The anchors claim a share of the parent and sizeDelta is added to it: a parent 800 wide with
  // anchors 0 and 1 and a sizeDelta of -20 gives 780. With equal anchors, sizeDelta is the size
  // itself.
  float w = pr.width * (anchorMax.x - anchorMin.x) + sizeDelta.x;
  float h = pr.height * (anchorMax.y - anchorMin.y) + sizeDelta.y;
  return Rect{-pivot.x * w, -pivot.y * h, w, h};
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
  Rect pr = ParentRect();
  if (axis == 0) sizeDelta.x = size - pr.width * (anchorMax.x - anchorMin.x);
  else sizeDelta.y = size - pr.height * (anchorMax.y - anchorMin.y);
}

// The point of the parent's rectangle that the anchored position is measured from.
static Vec2 AnchorReference(const Rect& pr, Vec2 aMin, Vec2 aMax, Vec2 pivot) {
  Vec2 lo{pr.x + pr.width * aMin.x, pr.y + pr.height * aMin.y};
  Vec2 hi{pr.x + pr.width * aMax.x, pr.y + pr.height * aMax.y};
  // The pivot picks the point between the two anchors: with lo.x -400, hi.x 400 and pivot.x 0.25
  // the reference is -200.
  return {lo.x + (hi.x - lo.x) * pivot.x, lo.y + (hi.y - lo.y) * pivot.y};
}

// The pivot's place in the parent's space.
static Vec3 PositionIn(const Rect& pr, const RectTransform& t) {
  Vec2 ref = AnchorReference(pr, t.anchorMin, t.anchorMax, t.pivot);
  return {ref.x + t.anchoredPosition.x, ref.y + t.anchoredPosition.y, t.localZ};
}

Vec3 RectTransform::localPosition() const { return PositionIn(ParentRect(), *this); }

void RectTransform::SetLocalPosition(Vec3 p) {
  Vec2 ref = AnchorReference(ParentRect(), anchorMin, anchorMax, pivot);
  anchoredPosition = {p.x - ref.x, p.y - ref.y};
  localZ = p.z;
}

Matrix RectTransform::LocalMatrix() const { return LocalMatrixIn(ParentRect()); }

Matrix RectTransform::LocalMatrixIn(const Rect& parentRect) const {
  return Matrix::TRS(PositionIn(parentRect, *this), localEulerAngles, localScale);
}

Matrix RectTransform::WorldMatrix() const {
  Matrix local = LocalMatrix();
  // The parent's matrix stands on the left, so a point passes through the local placement first.
  if (RectTransform* p = parent()) return p->WorldMatrix() * local;
  return local;
}

Vec3 RectTransform::position() const { return WorldMatrix().t; }

void RectTransform::SetPosition(Vec3 world) {
  if (RectTransform* p = parent()) SetLocalPosition(p->WorldMatrix().Inverse().Apply(world));
  else SetLocalPosition(world);
}

Vec3 RectTransform::up() const { return WorldMatrix().ApplyVector({0, 1, 0}).Normalized(); }

void RectTransform::GetWorldCorners(Vec3 out[4]) const {
  Matrix m = WorldMatrix();
  Rect r = rect();
  out[0] = m.Apply({r.x, r.y, 0});
  out[1] = m.Apply({r.x, r.y + r.height, 0});
  out[2] = m.Apply({r.x + r.width, r.y + r.height, 0});
  out[3] = m.Apply({r.x + r.width, r.y, 0});
}

}  // namespace dg
