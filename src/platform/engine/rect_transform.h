#pragma once
// The placement of a scene object inside its parent's rectangle: anchors, pivot, anchored
// position and size delta, plus rotation and scale. Every GameObject has exactly one.
//
// Canvas space is in logical pixels, y up, origin at the centre of the canvas; a root
// object's parent rectangle is the whole canvas (World::CanvasSize).
#include "platform/engine/math.h"

namespace dg {

class GameObject;

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;  // x, y: the lower-left corner
  Vec2 min() const { return {x, y}; }
  Vec2 max() const { return {x + width, y + height}; }
  Vec2 size() const { return {width, height}; }
  Vec2 center() const { return {x + width / 2, y + height / 2}; }
  bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
};

class RectTransform {
 public:
  explicit RectTransform(GameObject& owner) : owner_(owner) {}
  RectTransform(const RectTransform&) = delete;
  RectTransform& operator=(const RectTransform&) = delete;

  GameObject& gameObject() const { return owner_; }
  RectTransform* parent() const;

  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{};
  Vec2 sizeDelta{100, 100};
  float localZ = 0;
  Vec3 localEulerAngles{};
  Vec3 localScale{1, 1, 1};

  // The object's rectangle in its own local space (pivot at the origin).
  Rect rect() const;
  Vec2 size() const { return rect().size(); }
  // Sets the rectangle's size along x (axis 0) or y (axis 1) keeping the anchors.
  void SetSizeWithCurrentAnchors(int axis, float size);

  Vec3 localPosition() const;
  void SetLocalPosition(Vec3 p);
  Vec3 position() const;  // world (canvas) position of the pivot
  void SetPosition(Vec3 world);

  Matrix LocalMatrix() const;
  Matrix WorldMatrix() const;
  // rect() and LocalMatrix() for a parent rectangle already known: a walk down the tree
  // passes each rectangle on instead of climbing back to the root for every object.
  Rect RectIn(const Rect& parentRect) const;
  Matrix LocalMatrixIn(const Rect& parentRect) const;
  // The rectangle a root object is placed in: the whole canvas.
  static Rect CanvasRect(Vec2 canvasSize) {
    return Rect{-canvasSize.x / 2, -canvasSize.y / 2, canvasSize.x, canvasSize.y};
  }
  // The world direction of the object's local +y axis.
  Vec3 up() const;
  // World positions of the rectangle's corners: lower-left, upper-left, upper-right, lower-right.
  void GetWorldCorners(Vec3 out[4]) const;

 private:
  Rect ParentRect() const;
  GameObject& owner_;
};

}  // namespace dg
