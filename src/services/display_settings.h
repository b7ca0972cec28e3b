#pragma once
// The player's display settings, kept in the store and obeyed at once and on every start
// (the game scene's sound component, services/audio_manager.h, applies them when it starts):
//   text size       100, 125 or 150 per cent; texts grow only as far as their boxes hold them
//   reduced motion  nothing moves by itself: no sway, no flying icons, no rainbow, and the
//                   lucky wheel stops at once on its prize
//   high contrast   toasts and status texts in dark, opaque colours
// A save from before these settings has none of the keys and reads as the defaults (100,
// off, off); a stored value that is none of the choices reads as the default, logged.
#include <array>

namespace dg {
class World;
}

namespace dg::display_settings {

inline constexpr std::array<int, 3> kTextSizes = {100, 125, 150};

// The stored text size, one of kTextSizes.
int TextSizePercent();
// Stores the next text size after the present one (150 goes round to 100) and obeys it.
void NextTextSize(World& world);
bool ReducedMotion();
void SetReducedMotion(World& world, bool on);
bool HighContrast();
void SetHighContrast(World& world, bool on);

// Makes the world's drawing follow the stored settings.
void Apply(World& world);

}  // namespace dg::display_settings
