#pragma once
// The window's input for the engine: the mouse (and touch, which SDL also reports as the
// mouse) becomes pointer down / move / up on the topmost raycast target, the wheel
// scrolls, typed UTF-8 text and the editing keys go to the focused input field, and the
// window's focus, minimising and closing become application events.
#include <functional>
#include <string>

#include "platform/engine/math.h"

namespace dg {

class World;
class Renderer;

// One input as the engine was given it, in canvas points (for a session recorder).
struct CanvasInput {
  enum class Kind { PointerDown, PointerMove, PointerUp, Wheel, Enter };
  Kind kind = Kind::PointerMove;
  Vec2 point{};
  Vec2 delta{};  // the wheel's turn
};

class WindowInput {
 public:
  WindowInput(World& world, Renderer& renderer) : world_(world), renderer_(renderer) {}

  // Takes every queued SDL event, first waiting up to `waitMs` for one (0: no wait).
  // False once the player has closed the window.
  bool Pump(int waitMs);
  // Starts or stops the platform's text input as an input field gains or loses the
  // keyboard, and keeps the input method's window beside the caret. Call after a Draw.
  void SyncTextInput();

  // ---- The same in output pixels, for tests (and for Pump) ----
  void PointerDown(Vec2 pixel);
  void PointerMove(Vec2 pixel);
  void PointerUp(Vec2 pixel);
  void Wheel(Vec2 pixel, Vec2 delta);
  void TypeText(const std::string& utf8);
  void Backspace();
  void Enter();

  bool closed() const { return closed_; }

  // Sees every pointer, wheel and Enter input just before the engine gets it.
  std::function<void(const CanvasInput&)> observer;

 private:
  Vec2 ToCanvas(Vec2 pixel) const;
  void Observe(CanvasInput::Kind kind, Vec2 point, Vec2 delta = {}) const;
  World& world_;
  Renderer& renderer_;
  Vec2 lastPixel_{};
  bool closed_ = false;
  bool textInputOn_ = false;
};

}  // namespace dg
