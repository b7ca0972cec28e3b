// The logic cost of one frame of the money tree while a player plays hard: both boosts
// running (a tap every half second, double pay, the rainbow and both countdowns), the
// player tapping every sixth frame and the floating amounts of the last second in flight,
// the PayPal bar counting and its reward panel opening every few taps. Drawing is not
// included: the world runs headless.
//
// Reported per frame: the mean (benchmark's own figure) and the median over all frames
// ("median_us"). Goal: a median of 0.2 ms or less.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include "core/main_thread.h"
#include "flow/game_wiring.h"
#include "panels/tip_panel.h"
#include "platform/ads/scripted_ad_sdk.h"
#include "platform/analytics/recording_analytics.h"
#include "core/game_clips.h"
#include "platform/audio/recording_audio.h"
#include "platform/engine/event_system.h"
#include "platform/engine/resources.h"
#include "platform/engine/world.h"
#include "platform/host/host.h"
#include "platform/log/log.h"
#include "platform/drivers/store/key_value_store.h"
#include "platform/time/wall_clock.h"
#include "platform/engine/ui/canvas_group.h"
#include "platform/engine/ui/text.h"
#include "tree/money_game_board.h"

namespace dg {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kPlayerTapEvery = 6;  // frames

class TreeScreen {
 public:
  TreeScreen() {
    std::string pattern = (std::filesystem::temp_directory_path() / "dg-bench-tree-XXXXXX").string();
    folder_ = mkdtemp(pattern.data()) ? pattern : std::string("/tmp");
    store_ = KeyValueStore::Open(folder_);
    clock::SetWall(&wall_);
    host_.store = store_.get();
    host_.audio = &audio_;
    host_.haptics = &haptics_;
    host_.analytics = &analytics_;
    host_.ads = &ads_;
    scoped_ = std::make_unique<ScopedHost>(host_);
    RegisterGameComponents();
    WireGameHooks();
    world_ = std::make_unique<World>();
    MainThread::Instance();
    GameObject* canvas = world_->CreateObject("Canvas");
    world_->CreateObject("SubPanels", canvas);
    GameObject* tip = world_->CreateObject("TipPanel", canvas);
    tip->AddComponent<CanvasGroup>();
    world_->CreateObject("Content", tip)->AddComponent<Text>();
    tip->AddComponent<TipPanel>();
    tip->SetActive(false);
    tree_ = world_->resources().Instantiate("Prefabs/Main/MoneyTree", canvas);
    tapArea_ = tree_ ? tree_->Find("GetMoney") : nullptr;
    world_->Step(kFrame);
  }
  ~TreeScreen() {
    world_.reset();
    scoped_.reset();
    store_.reset();
    clock::SetWall(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }

  bool ok() const { return tapArea_ && MoneyGameBoard::Instance(); }

  // Keeps both boosts on (outside the timed part).
  void KeepBoostsRunning() {
    MoneyGameBoard* board = MoneyGameBoard::Instance();
    if (!board->autoBoostRunning()) board->StartAutoBoost();
    if (!board->doubleBoostRunning()) board->StartDoubleBoost();
  }

  void Frame() {
    if (++frame_ % kPlayerTapEvery == 0) world_->events().Press(tapArea_);
    world_->Step(kFrame);
    wall_.AdvanceSeconds(kFrame);
  }

 private:
  std::string folder_;
  std::unique_ptr<KeyValueStore> store_;
  ManualWallClock wall_;
  RecordingAudio audio_{kAudioClipCount};
  RecordingHaptics haptics_;
  RecordingAnalytics analytics_;
  ScriptedAdSdk ads_;
  Host host_;
  std::unique_ptr<ScopedHost> scoped_;
  std::unique_ptr<World> world_;
  GameObject* tree_ = nullptr;
  GameObject* tapArea_ = nullptr;
  uint64_t frame_ = 0;
};

void BM_TreeFrameWithBothBoosts(benchmark::State& state) {
  log::SetConsoleLevel(LogLevel::Error);
  TreeScreen screen;
  if (!screen.ok()) {
    state.SkipWithError("the money tree template could not be built");
    return;
  }
  screen.KeepBoostsRunning();
  // Let the floating amounts and the panel reach their steady state first.
  for (int i = 0; i < 120; ++i) screen.Frame();

  std::vector<double> micros;
  micros.reserve(1 << 16);
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    screen.KeepBoostsRunning();  // a button press when a boost ends: part of play
    screen.Frame();
    micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(micros.begin(), micros.end());
  if (!micros.empty()) {
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[micros.size() * 99 / 100];
  }
}
BENCHMARK(BM_TreeFrameWithBothBoosts)->Iterations(20000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace dg

BENCHMARK_MAIN();
