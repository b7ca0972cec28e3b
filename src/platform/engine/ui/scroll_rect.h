#pragma once
// A scroll view: its content moves under a clipping viewport by drag or wheel, clamped to
// the content's extent. Listeners hear each change of the content position.
#include <functional>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/event_system.h"
#include "platform/engine/math.h"

namespace dg {

class RectTransform;

class ScrollRect : public Component, public IDragHandler, public IScrollHandler {
 public:
  // The name templates give this widget, and the one diagnostics use.
  static constexpr const char* kTypeName = "ScrollRect";
  RectTransform* content = nullptr;
  RectTransform* viewport = nullptr;  // this object's rectangle when null
  bool horizontal = false;
  bool vertical = true;
  float scrollSensitivity = 40;

  using Listener = std::function<void(Vec2)>;
  // The change listeners; ReplaceListeners gives the view a fresh event with one listener.
  void AddListener(Listener fn) { listeners_.push_back(std::move(fn)); }
  void ReplaceListeners(Listener fn) {
    listeners_.clear();
    listeners_.push_back(std::move(fn));
  }

  // Moves the content (clamped) and tells the listeners the normalised position.
  void SetContentPosition(Vec2 anchored);
  Vec2 contentPosition() const;
  // 0..1 per axis; y = 1 at the top.
  Vec2 normalizedPosition() const;
  float ViewportHeight() const;

  void OnBeginDrag(const PointerEventData& e) override;
  void OnDrag(const PointerEventData& e) override;
  void OnScroll(const PointerEventData& e) override;
  void Deserialize(const ComponentData& data) override;

 private:
  Vec2 Clamp(Vec2 anchored) const;
  // The rectangle the content scrolls under: the viewport's, else this object's.
  Rect ViewRect() const;
  std::vector<Listener> listeners_;
};

}  // namespace dg
