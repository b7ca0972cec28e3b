#pragma once
// Base of everything the renderer draws: a colour and whether pointer raycasts stop here.
#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace dg {

class Graphic : public Component {
 public:
  Color color = Color::White();
  bool raycastTarget = true;

  void Deserialize(const ComponentData& data) override;
  // Whether the world point lies on this graphic (its rectangle, by default).
  virtual bool HitTest(Vec2 worldPoint) const;
};

}  // namespace dg
