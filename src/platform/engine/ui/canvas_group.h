#pragma once
// Transparency and input for a whole subtree.
#include "platform/engine/component.h"

namespace dg {

class CanvasGroup : public Component {
 public:
  // The name templates give this widget, and the one diagnostics use.
  static constexpr const char* kTypeName = "CanvasGroup";
  float alpha() const { return alpha_; }
  void SetAlpha(float a) { alpha_ = a < 0 ? 0 : (a > 1 ? 1 : a); }
  bool interactable = true;    // false: buttons below do not react
  bool blocksRaycasts = true;  // false: pointers pass through the subtree

  void Deserialize(const ComponentData& data) override;

 private:
  float alpha_ = 1;
};

// Clips the drawing and the raycasts of its children to its rectangle.
class RectMask : public Component {
 public:
  static constexpr const char* kTypeName = "RectMask";
};

// False when a CanvasGroup above turns interaction off.
bool GroupsInteractable(const GameObject& o);

}  // namespace dg
