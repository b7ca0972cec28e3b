// What drawing the game's real screens costs, offscreen at 540 x 960, drawn as the window
// draws them (only what changed, nothing for a frame that changed nothing). Each screen is
// reached by playing driver lines on the game scene on a fresh store, with a frame drawn
// after every game frame on the way (caches and rasters are warm, as a player's are),
// then timed for a number of frames:
//
//   Menu              the start menu, nobody touching it
//   GameBothBoosts    the money tree with double pay and the auto tap running, the player
//                     tapping every sixth frame: floating amounts in flight, both countdowns
//   GameLessonAlone   a new player's first game screen, nobody touching it: the lesson's
//                     hand tracing the first steps, the tree swaying until it comes to rest
//   CashoutList       the gift card list over the game screen
//   LuckySpinTurning  the wheel turning after the video, then its prize panel opening
//                     ("lead_p99_ms", "lead_max_ms": the turn alone)
//
// Reported per screen: draw time of the drawn frames (p50, p99, max; the benchmark's own
// mean is the same time per frame, skipped frames included), the longest frame of all,
// pixels blended per drawn frame as screens (mean and max), frames drawn per second of
// the timed frames, frames drawn per second once the screen was left alone for 12 s
// ("idle_drawn_per_s", measured over the next 10 s), and then the cost of drawing that
// screen whole ("whole_p50_ms", "whole_blended" screens of pixels blended).
//
//   bench_screens [--benchmark_filter=Menu]
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/game_clips.h"
#include "core/game_identity.h"
#include "core/game_settings.h"
#include "diamondgrove/ad_services.h"
#include "diamondgrove/driver.h"
#include "diamondgrove/script.h"
#include "flow/game_wiring.h"
#include "platform/analytics/recording_analytics.h"
#include "platform/audio/recording_audio.h"
#include "platform/engine/event_system.h"
#include "platform/engine/world.h"
#include "platform/host/host.h"
#include "platform/log/log.h"
#include "platform/drivers/sdl/renderer.h"
#include "platform/drivers/sdl/sdl_session.h"
#include "platform/drivers/store/key_value_store.h"
#include "platform/time/wall_clock.h"
#include "screens/lucky_spin_panel.h"

namespace dg {
namespace {

constexpr int kFramesPerSecond = 60;

// The game scene with the services the program gives it (a store in a fresh folder, the
// simulated ad network, recording sound), played through the headless driver with a
// window-like renderer drawing after every frame.
class GameScreen {
 public:
  GameScreen() : settings_(Settings::Defaults()), ads_(MakeAdServices(settings_)) {
    std::string pattern = (std::filesystem::temp_directory_path() / "dg-bench-screens-XXXXXX").string();
    folder_ = mkdtemp(pattern.data()) ? pattern : std::string("/tmp");
    store_ = KeyValueStore::Open(folder_);
    clock::SetWall(&wall_);
    host_.store = store_.get();
    host_.audio = &audio_;
    host_.haptics = &haptics_;
    host_.analytics = &analytics_;
    host_.app = GameIdentity();
    ads_.InstallInto(host_);
    InstallSettings(&settings_);
    scoped_ = std::make_unique<ScopedHost>(host_);
    RegisterGameComponents();
    WireGameHooks();
    std::string error;
    renderer_ = Renderer::Create(RendererOptions{}, &error);
    if (!renderer_) {
      problem_ = "no offscreen renderer: " + error;
      return;
    }
    world_ = std::make_unique<World>();
    world_->LoadScene(1);
    DriverHooks hooks;
    hooks.clock = &wall_;
    hooks.store = store_.get();
    hooks.log = &log_;
    hooks.ads = ads_.DriverHooks();
    hooks.beforeFrame = [this] { renderer_->Draw(*world_); };
    driver_ = std::make_unique<Driver>(*world_, hooks);
    driver_->Frame();
  }
  ~GameScreen() {
    driver_.reset();
    world_.reset();
    renderer_.reset();
    scoped_.reset();
    store_.reset();
    InstallSettings(nullptr);
    clock::SetWall(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }

  // Plays driver lines; false with problem() saying which failed.
  bool Play(const std::string& lines) {
    if (!problem_.empty()) return false;
    Script script;
    std::string error;
    if (!ParseScript(lines, "bench", script, &error)) {
      problem_ = error;
      return false;
    }
    DriverResult result = driver_->Run(script);
    if (!result.ok) problem_ = result.message;
    return result.ok;
  }

  World& world() { return *world_; }
  Renderer& renderer() { return *renderer_; }
  const std::string& problem() const { return problem_; }
  // One game frame, then the timed drawing of it: true when a frame was drawn.
  bool FrameAndDraw(double& drawSeconds) {
    world_->Step(Driver::kStep);
    wall_.AdvanceSeconds(Driver::kStep);
    auto start = std::chrono::steady_clock::now();
    bool drawn = renderer_->Draw(*world_);
    drawSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return drawn;
  }

 private:
  Settings settings_;
  AdServices ads_;
  std::string folder_;
  std::unique_ptr<KeyValueStore> store_;
  ManualWallClock wall_;
  RecordingAudio audio_{kAudioClipCount};
  RecordingHaptics haptics_;
  RecordingAnalytics analytics_;
  LogCapture log_;
  Host host_;
  std::unique_ptr<ScopedHost> scoped_;
  std::unique_ptr<Renderer> renderer_;
  std::unique_ptr<World> world_;
  std::unique_ptr<Driver> driver_;
  std::string problem_;
};

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const auto at = static_cast<size_t>(std::lround(p * static_cast<double>(v.size() - 1)));
  return v[std::min(at, v.size() - 1)];
}

// Plays `reach`, then times `state`'s iterations as frames (with `eachFrame` before every
// frame but the drawing untouched by it), then leaves the screen alone and counts drawn frames.
// With `leadFrames`, the drawn frames among the first that many are reported apart too
// ("lead_p99_ms", "lead_max_ms"): the wheel's turn, before its prize panel opens.
void MeasureScreen(benchmark::State& state, const std::string& reach,
                   const std::function<void(GameScreen&, int frame)>& eachFrame = nullptr, int leadFrames = 0) {
  log::SetConsoleLevel(LogLevel::Error);
  SdlSession sdl(true);
  GameScreen screen;
  if (!sdl.ok() || !screen.Play(reach)) {
    state.SkipWithError((sdl.ok() ? screen.problem() : sdl.error()).c_str());
    return;
  }
  std::vector<double> drawn, lead;
  double longest = 0, blendedSum = 0, blendedMax = 0;
  int frame = 0;
  for (auto _ : state) {
    if (eachFrame) eachFrame(screen, frame);
    ++frame;
    double seconds = 0;
    bool wasDrawn = screen.FrameAndDraw(seconds);
    state.SetIterationTime(seconds);
    longest = std::max(longest, seconds);
    if (!wasDrawn) continue;
    drawn.push_back(seconds);
    if (frame <= leadFrames) lead.push_back(seconds);
    const PaintStats& s = screen.renderer().paintStats();
    double blended = static_cast<double>(s.pixelsBlended) / static_cast<double>(s.outputPixels);
    blendedSum += blended;
    blendedMax = std::max(blendedMax, blended);
  }
  // Left alone: what the screen still draws once its own animations have had time to end.
  double ignored = 0;
  for (int i = 0; i < 12 * kFramesPerSecond; ++i) screen.FrameAndDraw(ignored);
  int idleDrawn = 0;
  for (int i = 0; i < 10 * kFramesPerSecond; ++i) idleDrawn += screen.FrameAndDraw(ignored) ? 1 : 0;

  // The same screen drawn whole (a window uncovered, a screenshot): what the occlusion and
  // unblended drawing save on every pixel.
  std::vector<double> whole;
  double wholeBlended = 0;
  for (int i = 0; i < 30; ++i) {
    screen.renderer().Invalidate();
    double seconds = 0;
    screen.FrameAndDraw(seconds);
    whole.push_back(seconds);
    const PaintStats& s = screen.renderer().paintStats();
    wholeBlended += static_cast<double>(s.pixelsBlended) / static_cast<double>(s.outputPixels) / 30;
  }

  state.counters["whole_p50_ms"] = Percentile(whole, 0.5) * 1e3;
  state.counters["whole_blended"] = wholeBlended;
  state.counters["p50_ms"] = Percentile(drawn, 0.5) * 1e3;
  state.counters["p99_ms"] = Percentile(drawn, 0.99) * 1e3;
  state.counters["max_ms"] = Percentile(drawn, 1.0) * 1e3;
  state.counters["frame_max_ms"] = longest * 1e3;
  state.counters["blended_screens"] = drawn.empty() ? 0 : blendedSum / static_cast<double>(drawn.size());
  state.counters["blended_max"] = blendedMax;
  state.counters["drawn_per_s"] = frame ? static_cast<double>(drawn.size()) * kFramesPerSecond / frame : 0;
  state.counters["idle_drawn_per_s"] = idleDrawn / 10.0;
  if (leadFrames > 0) {
    state.counters["lead_p99_ms"] = Percentile(lead, 0.99) * 1e3;
    state.counters["lead_max_ms"] = Percentile(lead, 1.0) * 1e3;
  }
}

// Into play: the new player's offer closed, as the player would.
const char* kIntoPlay =
    "wait 0.5\n"
    "press /Canvas/Menu/Start\n"
    "wait 0.5\n"
    "press /Canvas/SubPanels/NoviceRedeem/BG/Exit\n"
    "wait 1\n";

void BM_Menu(benchmark::State& state) { MeasureScreen(state, "wait 2\n"); }

void BM_GameBothBoosts(benchmark::State& state) {
  GameObject* tapArea = nullptr;
  MeasureScreen(state,
                std::string(kIntoPlay) +
                    "press /Canvas/Main/MoneyTree/ClickDouble\n"
                    "press /Canvas/Main/MoneyTree/AutoClick\n"
                    "expect interactable /Canvas/Main/MoneyTree/AutoClick false\n"
                    "expect interactable /Canvas/Main/MoneyTree/ClickDouble false\n"
                    "wait 1\n",
                [&tapArea](GameScreen& g, int frame) {
                  if (!tapArea) tapArea = g.world().FindByPath("/Canvas/Main/MoneyTree/GetMoney");
                  if (tapArea && frame % 6 == 0) g.world().events().Press(tapArea);
                });
}

void BM_GameLessonAlone(benchmark::State& state) { MeasureScreen(state, kIntoPlay); }

void BM_CashoutList(benchmark::State& state) {
  MeasureScreen(state, std::string(kIntoPlay) +
                           "press Canvas/Main/UPBG/DiamondShow\n"
                           "expect active PrizeRedeem/BG true\n"
                           "wait 1\n");
}

void BM_LuckySpinTurning(benchmark::State& state) {
  MeasureScreen(state,
                std::string(kIntoPlay) +
                    "press Canvas/Main/LuckySpin\n"
                    "wait 1\n"
                    "press Canvas/SubPanels/LuckySpin/BG/Free\n"
                    "wait 2\n"
                    "ads watch\n"
                    "wait 0.1\n",
                nullptr, static_cast<int>((LuckySpinPanel::kSpinSeconds - 0.1f) * kFramesPerSecond));
}

// Ten seconds of frames per screen (the wheel turns for about four: the rest is its prize).
BENCHMARK(BM_Menu)->UseManualTime()->Iterations(600)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GameBothBoosts)->UseManualTime()->Iterations(600)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GameLessonAlone)->UseManualTime()->Iterations(600)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CashoutList)->UseManualTime()->Iterations(600)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LuckySpinTurning)->UseManualTime()->Iterations(240)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace dg

BENCHMARK_MAIN();
