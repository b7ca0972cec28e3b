#pragma once
// Keeps a row of the screen clear of a phone's notch, status bar or home indicator
// (World::safeInsets) while the canvas covers the whole screen. On a bar at the top or
// bottom edge ("grow": true) the bar's rectangle grows by the edge's inset, so its picture
// still reaches the screen's edge, and its children move in by the inset; on anything
// else the object itself moves in by the inset. Only changes of the inset are applied, so
// it composes with whatever else moves the object.
#include "platform/engine/component.h"

namespace dg {

class SafeAreaInset : public Component {
 public:
  // The name templates give this widget, and the one diagnostics use.
  static constexpr const char* kTypeName = "SafeAreaInset";
  enum class Edge { Top, Bottom };
  Edge edge = Edge::Top;
  bool grow = false;

  // The canvas units applied so far.
  float applied() const { return applied_; }

  void Update() override;
  // Before the layout groups (1000), which place children by the sizes set here.
  int ExecutionOrder() const override { return 900; }
  void Deserialize(const ComponentData& data) override;

 private:
  float applied_ = 0;
};

}  // namespace dg
