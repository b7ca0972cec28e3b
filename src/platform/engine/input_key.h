#pragma once
// The keys the game answers, whatever sends them: a keyboard, a gamepad or a script's
// `key NAME` line. Each names what the player asks for, not the key cap: Escape and a
// gamepad's B are both Back.
#include <optional>
#include <string>
#include <string_view>

namespace dg {

enum class InputKey {
  Back,      // Escape, gamepad B: close the top panel
  Confirm,   // Enter, gamepad A: the focused button, else the main one
  Next,      // Tab: the focus ring to the next button
  Previous,  // Shift+Tab
  Up,        // arrows and the D-pad: the path on the board, else the focus ring
  Down,
  Left,
  Right,
  StepBack,    // Backspace, gamepad X: the path one cell back
  Fullscreen,  // F11: the window between fullscreen and its size
};

// The key a script names: "Escape", "Enter", "Tab", "Shift+Tab", "Up", "Down", "Left",
// "Right", "Backspace", "F11", and the gamepad's "PadA", "PadB", "PadX", "PadUp",
// "PadDown", "PadLeft", "PadRight". Case matters; anything else: nothing.
std::optional<InputKey> KeyFromName(std::string_view name);
// The keyboard name of a key ("Escape" for Back), as a recording writes it.
std::string KeyName(InputKey key);

}  // namespace dg
