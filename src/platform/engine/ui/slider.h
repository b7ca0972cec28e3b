#pragma once
// A progress bar (value between minValue and maxValue) shown by stretching its fill
// rectangle; the handle, if any, follows the value.
#include <functional>
#include <vector>

#include "platform/engine/component.h"

namespace dg {

class RectTransform;

class Slider : public Component {
 public:
  // The name templates give this widget, and the one diagnostics use.
  static constexpr const char* kTypeName = "Slider";
  enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

  float minValue = 0;
  float maxValue = 1;
  bool wholeNumbers = false;
  bool interactable = true;
  Direction direction = Direction::LeftToRight;
  RectTransform* fillRect = nullptr;
  RectTransform* handleRect = nullptr;

  float value() const { return value_; }
  // Clamps to the range; listeners hear every change.
  void SetValue(float v);
  float normalizedValue() const;
  void AddListener(std::function<void(float)> fn) { listeners_.push_back(std::move(fn)); }

  void Awake() override { UpdateVisuals(); }
  void Deserialize(const ComponentData& data) override;
  void UpdateVisuals();

 private:
  float value_ = 0;
  std::vector<std::function<void(float)>> listeners_;
};

}  // namespace dg
