#pragma once
// A pressable control: click listeners, interactable flag, pressed look.
#include <functional>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/event_system.h"

namespace dg {

class Button : public Component,
               public IPointerDownHandler,
               public IPointerUpHandler,
               public IPointerClickHandler,
               public IPointerExitHandler {
 public:
  // The name templates give this widget, and the one diagnostics use.
  static constexpr const char* kTypeName = "Button";
  using Listener = std::function<void()>;

  void AddListener(Listener fn) { listeners_.push_back(std::move(fn)); }
  void RemoveAllListeners() { listeners_.clear(); }
  int listenerCount() const { return static_cast<int>(listeners_.size()); }

  bool interactable() const { return interactable_; }
  void SetInteractable(bool value) {
    interactable_ = value;
    if (!value) pressed_ = false;
  }
  // Interactable, and no CanvasGroup above turns interaction off.
  bool IsInteractable() const;
  bool pressed() const { return pressed_; }

  // Runs the click listeners as a tap would (only when interactable), after the click
  // observer.
  void Click();

  // Called on every click of any button, before its listeners (a press sound); empty: none.
  static void SetClickObserver(std::function<void()> observer) { clickObserver_ = std::move(observer); }
  // True while a click's observer and listeners run.
  static bool ClickUnderway() { return clickDepth_ > 0; }

  // The panel's or screen's main button, pressed by Enter or a gamepad's A when no other
  // button has the focus ("main": true in the template).
  bool main = false;

  void OnPointerDown(const PointerEventData& e) override;
  void OnPointerUp(const PointerEventData& e) override;
  void OnPointerClick(const PointerEventData& e) override;
  void OnPointerExit(const PointerEventData& e) override;
  void OnDisable() override { pressed_ = false; }
  void Deserialize(const ComponentData& data) override;

 private:
  static inline std::function<void()> clickObserver_;
  static inline int clickDepth_ = 0;
  std::vector<Listener> listeners_;
  bool interactable_ = true;
  bool pressed_ = false;
};

}  // namespace dg
