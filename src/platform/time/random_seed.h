#pragma once
// Where the game's random draws start. Normally every generator gets a seed of its own from
// the system; a headless run given --seed gets the same seeds, in the same order, on every
// run, so its screenshots (prize amounts, the wheel's stop) repeat exactly.
#include <cstdint>
#include <optional>

namespace dg {

// A seed for a new generator: from the system, or the next of the fixed sequence.
uint32_t FreshSeed();
// From now on FreshSeed returns first, first + 1, …; nullopt goes back to the system's.
void FixSeeds(std::optional<uint32_t> first);

}  // namespace dg
