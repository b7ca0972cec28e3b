#pragma once
// Lays the active children out in a column (or a grid) each frame, and optionally sizes the
// object to fit them, so a list only needs to add rows in order.
#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace dg {

class VerticalLayoutGroup : public Component {
 public:
  // The name templates give this widget, and the one diagnostics use.
  static constexpr const char* kTypeName = "VerticalLayoutGroup";
  float spacing = 0;
  float paddingTop = 0, paddingBottom = 0, paddingLeft = 0, paddingRight = 0;
  bool fitHeight = true;     // resize this object to the children's total height
  bool stretchWidth = true;  // children span the width less the padding

  void Rebuild();
  void Update() override { Rebuild(); }
  int ExecutionOrder() const override { return 1000; }  // after the frame's changes
  void Deserialize(const ComponentData& data) override;
};

class GridLayoutGroup : public Component {
 public:
  // The name templates give this widget, and the one diagnostics use.
  static constexpr const char* kTypeName = "GridLayoutGroup";
  Vec2 cellSize{100, 100};
  Vec2 spacing{0, 0};
  int columns = 2;
  float paddingTop = 0, paddingLeft = 0;
  bool fitHeight = true;

  void Rebuild();
  void Update() override { Rebuild(); }
  int ExecutionOrder() const override { return 1000; }
  void Deserialize(const ComponentData& data) override;
};

}  // namespace dg
