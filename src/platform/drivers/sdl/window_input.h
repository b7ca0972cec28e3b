#pragma once
// The window's input for the engine: the mouse (and touch, which SDL also reports as the
// mouse) becomes pointer down / move / up on the topmost raycast target, the wheel
// scrolls, typed UTF-8 text and the editing keys go to the focused input field, the other
// keys and a gamepad's buttons (SDL's game-controller API) go to the game as InputKeys, F11
// switches fullscreen, and the window's focus, minimising and closing become application
// events.
#include <functional>
#include <string>

#include "platform/engine/math.h"

namespace dg {

class World;
class Renderer;

// One input as the engine was given it, in canvas points (for a session recorder).
struct CanvasInput {
  enum class Kind { PointerDown, PointerMove, PointerUp, Wheel, Enter, Key };
  Kind kind = Kind::PointerMove;
  Vec2 point{};
  Vec2 delta{};         // the wheel's turn
  std::string keyName;  // Key: as a script names it ("Escape", "PadA")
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
  // A key for the game (Escape, Tab, an arrow, a gamepad button …), named as a script names it.
  void Key(const std::string& name);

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
  void OpenGamepad(int deviceIndex);
};

}  // namespace dg
