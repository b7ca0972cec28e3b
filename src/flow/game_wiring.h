#pragma once
// The one place that puts the game together, called by the game's main and by the test
// fixtures that build game scenes:
//   RegisterGameComponents();  // every component type the game's templates name
//   WireGameHooks();           // the seams of core/seams.h and the flow's own hooks
// Both may be called again; the second call changes nothing. A new component type is
// added to the list in game_wiring.cpp, or the templates naming it load without it.
namespace dg {

// Registers every game component type under its class name with the engine's component
// registry, as the engine registers its own widgets (platform/engine/ui/ui_module.cpp).
void RegisterGameComponents();

// Fills the hooks through which lower layers reach higher ones: the features reach the
// game manager, the panel framework reaches the ad service, and the game states reach
// the panel manager and the money tree (gameHooks()).
void WireGameHooks();

}  // namespace dg
