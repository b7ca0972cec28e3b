#pragma once
// Plays a headless-driver script (.dgs) on a game test's World.
#include <optional>
#include <string>

#include "diamondgrove/driver.h"

namespace dg {
class World;
}

namespace dg::testing {

// Reads `file` and plays it through the headless driver on `world` (its scene already
// loaded) with `hooks`. With a `shotFolder`, each `shot` line draws the World offscreen
// and saves it there as a PNG; an offscreen SdlSession must be up for that. A file that
// cannot be read or parsed, or an offscreen renderer that cannot be made, plays nothing:
// the result fails with a message naming the file or saying why.
DriverResult PlayScriptFile(const std::string& file, World& world, DriverHooks hooks,
                            const std::optional<std::string>& shotFolder = std::nullopt);

}  // namespace dg::testing
