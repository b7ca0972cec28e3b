#pragma once
// The three top-level states of the game scene.
#include <cstdint>

namespace dg {

enum class State : int32_t {
  MenuState = 0,      // the start menu
  GameState = 1,      // play
  MidfieldState = 2,  // between levels
};

}  // namespace dg
