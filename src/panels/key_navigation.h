#pragma once
// How the keys and a gamepad play the game. The keys go to the top layer: the top panel
// when one is open, else the screen (the scene's Canvas without its panels).
//   Back (Escape, B)      goes back: on a panel it presses the topmost active button named
//                         "Exit", on a screen the one named "Home" (the board's way back to
//                         the menu). A layer without one keeps it.
//   Confirm (Enter, A)    presses the button with the focus ring, else the layer's main
//                         button: the topmost active one marked "main": true in its template.
//   Next / Previous (Tab, Shift+Tab), and the arrows where the screen does not take them,
//                         move the focus ring through the layer's active buttons in drawing
//                         order, round at the ends.
//   With no panel open, the screen's key taker (the board: arrows draw the path,
//   Backspace steps back) has the first word on every key.
// Each press goes through the button's own pointer path, as a tap does.
#include <functional>

#include "platform/engine/input_key.h"
#include "platform/engine/game_object.h"

namespace dg {

class Button;
class GameObject;
class World;

class KeyNavigation {
 public:
  // Takes the keys first while no panel is open and `owner` lives; the taker returns true
  // for a key it used. One taker at a time: the last one set.
  static void SetScreenKeys(GameObject* owner, std::function<bool(InputKey)> taker);
  // The button with the focus ring; nullptr while there is none.
  static Button* Focused();

  // Answers one key in the panel manager's world (the game's wiring routes the keys here).
  static void OnKey(InputKey key);
};

}  // namespace dg
