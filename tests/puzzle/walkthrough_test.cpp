// The first level as a player solves it in the whole game scene: the headless driver plays
// tests/scripts/puzzle/level1.dgs against scene 1 and draws every `shot` offscreen.
// Screenshots go to $DG_PUZZLE_SHOTS when it is set, else to a temporary folder that is
// removed afterwards.
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "diamondgrove/driver.h"
#include "diamondgrove/script.h"
#include "platform/ads/scripted_ad_sdk.h"
#include "platform/log/log.h"
#include "platform/render/renderer.h"
#include "platform/render/sdl_session.h"
#include "platform/store/key_value_store.h"
#include "support/game_test.h"

namespace dg::testing {
namespace {

class PuzzleWalkthrough : public GameTest {
 protected:
  PuzzleWalkthrough() { hostServices.ads = &ads; }

  // Plays tests/scripts/puzzle/<name>.dgs on scene 1; "" when it passed.
  std::string Play(const std::string& name) {
    const std::string file = std::string(DG_SOURCE_DIR) + "/tests/scripts/puzzle/" + name + ".dgs";
    std::ifstream in(file);
    if (!in) return "cannot read " + file;
    std::stringstream text;
    text << in.rdbuf();
    Script script;
    std::string error;
    if (!ParseScript(text.str(), file, script, &error)) return error;
    if (!session_.ok()) return "no offscreen SDL: " + session_.error();
    std::unique_ptr<Renderer> renderer = Renderer::Create(RendererOptions{}, &error);
    if (!renderer) return "no offscreen renderer: " + error;

    LoadScene(1);
    DriverHooks hooks;
    const char* shots = std::getenv("DG_PUZZLE_SHOTS");
    hooks.screenshotDir = shots && *shots ? std::string(shots) : shotFolder_.path();
    hooks.saveShot = [&](const std::string& path, std::string* why) {
      renderer->Draw(world(), true);
      return renderer->SavePng(path, why);
    };
    hooks.clock = &wallClock;
    hooks.store = &store();
    hooks.log = &log_;
    Driver driver(world(), hooks);
    DriverResult result = driver.Run(script);
    return result.ok ? std::string() : result.message;
  }

  ScriptedAdSdk ads;
  LogCapture log_;
  TempDataFolder shotFolder_;
  SdlSession session_{true};
};

TEST_F(PuzzleWalkthrough, LevelOneSolvedByDraggingThenLevelTwo) {
  EXPECT_EQ(Play("level1"), "");
  EXPECT_EQ(store().GetInt("curlevel"), 2);
  EXPECT_EQ(store().GetInt("diamond"), 5) << "four from level 1, one on the way into level 2";
}

}  // namespace
}  // namespace dg::testing
