/*
 * Plays a named script on a freshly loaded scene 1 and reduces the driver's result to a string:
 * empty for a pass, otherwise the reason. A missing offscreen session is reported before anything
 * loads.
 */
#include "support/scene_walkthrough.h"

#include <cstdlib>
#include <utility>

#include "support/script_run.h"

namespace dg::testing {

SceneWalkthrough::SceneWalkthrough(std::string folder, std::string shotsVariable)
    : folder_(std::move(folder)), shotsVariable_(std::move(shotsVariable)) {
  hostServices.ads = &ads;
}

std::string SceneWalkthrough::Play(const std::string& name) {
  if (!session_.ok()) return "no offscreen SDL: " + session_.error();
  LoadScene(1);
  DriverHooks hooks;
  hooks.clock = &wallClock;
  hooks.store = &store();
  hooks.log = &log_;
  // A variable set to nothing counts as unset, so the shots then go to the temporary folder.
  const char* shots = std::getenv(shotsVariable_.c_str());
  const std::string file = std::string(DG_SOURCE_DIR) + "/tests/scripts/" + folder_ + "/" + name + ".dgs";
  const DriverResult result =
      PlayScriptFile(file, world(), hooks, shots && *shots ? std::string(shots) : shotFolder_.path());
  return result.ok ? std::string() : result.message;
}

}  // namespace dg::testing
