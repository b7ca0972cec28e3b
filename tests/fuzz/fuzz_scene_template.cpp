// Scene and template JSON as the engine loads it: an object (or a scene's "roots") is
// built into a world with its widgets, instances of the game's own templates and their
// overrides, runs a frame, and is destroyed again. Nothing in the text may crash the
// loader; what it cannot use it logs and skips.
#include <nlohmann/json.hpp>

#include "fuzz_support.h"
#include "platform/engine/game_object.h"
#include "platform/engine/resources.h"
#include "platform/engine/ui/ui_module.h"
#include "platform/engine/world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (dg::fuzz::QuietLog(), dg::RegisterWidgets(), true);
  (void)quiet;
  static dg::World world;  // the repository's assets, so "template" can name real ones
  // Parsed as the loader parses asset files: comments allowed, no exceptions.
  const nlohmann::json j = nlohmann::json::parse(dg::fuzz::Text(data, size), nullptr, false, true);
  if (j.is_discarded()) return 0;
  if (j.is_object() && j.contains("roots") && j["roots"].is_array()) {
    for (const nlohmann::json& root : j["roots"]) world.resources().InstantiateJson(root, nullptr, "fuzz scene");
  } else {
    world.resources().InstantiateJson(j, nullptr, "fuzz template");
  }
  world.Step();
  // Outside a frame a destroy takes effect at once, so the roots are gathered first.
  std::vector<dg::GameObject*> roots;
  for (const auto& root : world.roots()) roots.push_back(root.get());
  for (dg::GameObject* root : roots) world.Destroy(root);
  dg::fuzz::Require(world.roots().empty(), "every object built is destroyed again");
  return 0;
}
