#pragma once
// A picture or a solid (optionally rounded) shape filling the object's rectangle.
#include <string>

#include "platform/engine/ui/graphic.h"

namespace dg {

class Image : public Graphic {
 public:
  // The name templates give this widget, and the one diagnostics use.
  static constexpr const char* kTypeName = "Image";
  enum class Type { Simple, Filled };
  enum class FillMethod { Horizontal, Vertical, Radial360 };

  // Art path such as "Art/star.svg"; empty draws a solid shape in `color`.
  std::string sprite;
  Type type = Type::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial: 0 bottom, 1 right, 2 top, 3 left.
  int fillOrigin = 0;
  bool fillClockwise = true;
  float cornerRadius = 0;  // solid shapes only, in canvas pixels
  Color outlineColor{0, 0, 0, 0};
  float outlineWidth = 0;
  bool preserveAspect = false;

  float fillAmount() const { return fillAmount_; }
  void SetFillAmount(float amount);

  void Deserialize(const ComponentData& data) override;

 private:
  float fillAmount_ = 1;
};

}  // namespace dg
