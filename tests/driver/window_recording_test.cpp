// A window session written down as it is played, then played back by the headless driver:
// taps, a drag across the grid and typing, at frames of uneven length and with the wall
// clock running ahead of game time, reach the same screen.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "diamondgrove/driver.h"
#include "diamondgrove/session_recorder.h"
#include "diamondgrove/window_recording.h"
#include "gallery/sample_scene.h"
#include "platform/engine/event_system.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/drivers/sdl/renderer.h"
#include "platform/drivers/sdl/sdl_session.h"
#include "platform/drivers/sdl/window_input.h"
#include "platform/time/wall_clock.h"
#include "platform/engine/ui/input_field.h"
#include "platform/engine/ui/text.h"
#include "support/temp_folder.h"

namespace dg {
namespace {

namespace fs = std::filesystem;

constexpr int64_t kStart = 1767225600000;

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream buf;
  buf << in.rdbuf();
  return buf.str();
}

std::string TextAt(World& world, const std::string& path) {
  GameObject* o = world.FindByPath(path);
  const Text* t = o ? o->GetComponent<Text>() : nullptr;
  if (o && !t) t = o->GetComponentInChildren<Text>(true);
  return t ? t->PlainText() : "(no text at " + path + ")";
}

class WindowRecordingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterSampleComponents();
    std::string error;
    renderer_ = Renderer::Create(RendererOptions{}, &error);
    ASSERT_TRUE(renderer_) << error;
  }
  void TearDown() override {
    if (InputField* f = InputField::Focused()) f->Blur();
  }

  // An output pixel over the object named `name` (or inside it), found as a player would.
  Vec2 PixelOver(World& world, const std::string& name) {
    Viewport v = renderer_->viewport();
    for (float y = -v.canvas.y / 2; y < v.canvas.y / 2; y += 4)
      for (float x = -v.canvas.x / 2; x < v.canvas.x / 2; x += 4)
        for (GameObject* hit = world.events().Raycast({x, y}); hit; hit = hit->parent())
          if (hit->name() == name) return v.CanvasToPixel({x + 2, y + 2});
    ADD_FAILURE() << "nothing named " << name << " can be pressed";
    return {};
  }

  SdlSession sdl_{true};
  std::unique_ptr<Renderer> renderer_;
  testing::TempFolder temp_{"dg-window-recording"};
  const fs::path recording_{fs::path(temp_.path()) / "session.dgs"};
};

TEST_F(WindowRecordingTest, AWindowSessionPlaysBackToTheSameScreen) {
  World played;
  played.LoadScene(kSampleScene);
  ManualWallClock wall(kStart);
  SessionRecorder recorder;
  ASSERT_TRUE(recorder.Open(recording_.string(), kStart, 7, nullptr));
  WindowInput input(played, *renderer_);
  std::optional<WindowRecording> recording;
  recording.emplace(played, input, recorder, wall, kStart);
  // Frames of uneven length, as a window runs them; the wall clock keeps up with them.
  auto frame = [&](float seconds) {
    wall.SetUnixMillis(wall.NowUnixMillis() + std::llround(seconds * 1000));
    played.Step(seconds);
  };
  frame(1.0f / 60);
  const Vec2 plus = PixelOver(played, "Plus");
  const Vec2 cell1 = PixelOver(played, "Cell1"), cell5 = PixelOver(played, "Cell5"), cell9 = PixelOver(played, "Cell9");
  const Vec2 email = PixelOver(played, "Email");
  for (int tap = 0; tap < 2; ++tap) {
    input.PointerDown(plus);
    frame(0.021f);
    input.PointerUp(plus);
    frame(0.034f);
  }
  input.PointerDown(cell1);
  frame(0.017f);
  input.PointerMove(cell5);
  frame(0.05f);
  input.PointerMove(cell9);
  frame(0.016f);
  input.PointerUp(cell9);
  frame(0.25f);
  input.PointerDown(email);
  input.PointerUp(email);
  frame(0.016f);
  input.TypeText("me@");
  frame(0.02f);
  input.TypeText("example.comm");
  input.Backspace();
  frame(0.03f);
  // The window was away for an hour: game time counts one capped frame, the wall the hour.
  wall.SetUnixMillis(wall.NowUnixMillis() + 3600 * 1000);
  frame(0.25f);
  input.PointerDown(plus);
  frame(0.016f);
  input.PointerUp(plus);
  frame(0.5f);
  recording.reset();
  recorder.Close();
  if (InputField* f = InputField::Focused()) f->Blur();

  const std::string script = ReadAll(recording_);
  EXPECT_NE(script.find("clock +1h"), std::string::npos) << script;
  EXPECT_NE(script.find("type /Sample/"), std::string::npos) << script;
  EXPECT_NE(script.find("# /Sample/Panel/Buttons/Plus"), std::string::npos) << "taps say what they hit:\n" << script;

  Script parsed;
  std::string error;
  ASSERT_TRUE(ParseScript(script, "session.dgs", parsed, &error)) << error;
  EXPECT_EQ(parsed.startUnixMillis, kStart);
  World replayed;
  replayed.LoadScene(kSampleScene);
  ManualWallClock replayWall(*parsed.startUnixMillis);
  DriverHooks hooks;
  hooks.clock = &replayWall;
  Driver driver(replayed, hooks);
  driver.Frame();
  DriverResult r = driver.Run(parsed);
  ASSERT_TRUE(r.ok) << r.message << "\n" << script;

  for (const char* path : {"/Sample/Panel/Count", "Trail", "EmailEcho"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(TextAt(replayed, path), TextAt(played, path));
  }
  EXPECT_EQ(TextAt(played, "/Sample/Panel/Count"), "Count: 3") << "the session did what it set out to";
  EXPECT_EQ(TextAt(played, "Trail"), "Trail: 1 5 9");
  // Game time and the wall clock end where the window's did (frames round to 1/60 s).
  EXPECT_NEAR(static_cast<double>(replayWall.NowUnixMillis()), static_cast<double>(wall.NowUnixMillis()), 40.0);
}

}  // namespace
}  // namespace dg
