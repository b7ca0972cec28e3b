/*
 * Plays a script file on a World that the caller has already loaded. The text is read and parsed
 * first, then the clock and the optional screenshot hooks are set up, and the driver runs last; a
 * failure before that returns a failed result with its message.
 */
#include "support/script_run.h"

#include <fstream>
#include <memory>
#include <sstream>
#include <utility>

#include "diamondgrove/script.h"
#include "platform/drivers/sdl/renderer.h"
#include "platform/time/wall_clock.h"

namespace dg::testing {
namespace {

DriverResult Failed(std::string message) {
  DriverResult result;
  result.ok = false;
  result.message = std::move(message);
  return result;
}

}  // namespace

DriverResult PlayScriptFile(const std::string& file, World& world, DriverHooks hooks,
                            const std::optional<std::string>& shotFolder) {
  std::ifstream in(file);
  if (!in) return Failed("cannot read " + file);
  std::stringstream text;
  text << in.rdbuf();
  Script script;
  std::string error;
  if (!ParseScript(text.str(), file, script, &error)) return Failed(error);
  // The day the script says it starts on, as the program's start takes it.
  if (script.startUnixMillis && hooks.clock) hooks.clock->SetUnixMillis(*script.startUnixMillis);

  // Declared outside the block because saveShot holds a reference to it and is called while the
  // driver runs.
  std::unique_ptr<Renderer> renderer;
  if (shotFolder) {
    renderer = Renderer::Create(RendererOptions{}, &error);
    if (!renderer) return Failed("no offscreen renderer: " + error);
    hooks.screenshotDir = *shotFolder;
    hooks.saveShot = [&renderer, &world](const std::string& path, std::string* why) {
      // Draws at each shot, so the picture shows the World as it stands at that moment.
      renderer->Draw(world, true);
      return renderer->SavePng(path, why);
    };
  }
  Driver driver(world, std::move(hooks));
  return driver.Run(script);
}

}  // namespace dg::testing
