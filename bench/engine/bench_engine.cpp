// Cost of one idle frame of the engine: a 1,000-object scene (a canvas with 20 screens of
// 49 widgets each, one component per object), 100 routines waiting (half on game time,
// half on a condition checked every frame) and 100 tweens in flight. Nothing is due, so
// the frame is the engine's own bookkeeping: collecting and calling updates, checking
// waits, advancing tweens. The goal is a median of at most 50 µs.
//
// Besides Google Benchmark's mean time per frame, each run reports the median and the
// 99th percentile of single frames (p50_us, p99_us).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/routine.h"
#include "platform/engine/tween.h"
#include "platform/engine/world.h"

namespace {

using namespace dg;

// A widget's behaviour that has nothing to do this frame.
class IdleWidget final : public Component {
 public:
  void Update() override { ++updates; }
  int updates = 0;
};

// Owns one routine that waits and does not wake during the run.
class Waiter final : public Component {
 public:
  Routine WaitLong() { co_await WaitSeconds{1.0e6f}; }
  Routine WaitForSignal() {
    co_await WaitUntil{[this] { return signalled; }};
  }
  bool signalled = false;
};

struct Scene {
  std::unique_ptr<World> world;
  std::vector<GameObject*> objects;
};

Scene Build(int routines, int tweens) {
  Scene s;
  s.world = std::make_unique<World>();
  GameObject* canvas = s.world->CreateObject("Canvas");
  s.objects.push_back(canvas);
  canvas->AddComponent<IdleWidget>();
  for (int screen = 0; screen < 20; ++screen) {
    GameObject* panel = s.world->CreateObject("Screen" + std::to_string(screen), canvas);
    panel->AddComponent<IdleWidget>();
    s.objects.push_back(panel);
    for (int w = 0; w < 49; ++w) {
      GameObject* widget = s.world->CreateObject("Widget" + std::to_string(w), panel);
      widget->AddComponent<IdleWidget>();
      s.objects.push_back(widget);
    }
  }
  // 1 + 20 + 980 = 1,001 objects.
  for (int i = 0; i < routines; ++i) {
    auto* waiter = s.objects[1 + static_cast<size_t>(i) * 9]->AddComponent<Waiter>();
    waiter->StartRoutine(i % 2 ? waiter->WaitForSignal() : waiter->WaitLong());
  }
  for (int i = 0; i < tweens; ++i) {
    GameObject* o = s.objects[2 + static_cast<size_t>(i) * 9];
    s.world->tweens().Add(tween::LocalMove(o->transform(), Vec3{100, 200, 0}, 1.0e5f));
  }
  s.world->Step(1.0f / 60.0f);  // Starts run; the tweens take their first step
  return s;
}

void BM_IdleFrame(benchmark::State& state) {
  Scene s = Build(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  std::vector<double> frames;
  frames.reserve(1 << 16);
  auto* first = s.objects.front()->GetComponent<IdleWidget>();
  int updatesBefore = first->updates;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    s.world->Step(1.0f / 60.0f);
    auto t1 = std::chrono::steady_clock::now();
    frames.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
  }
  std::sort(frames.begin(), frames.end());
  if (!frames.empty()) {
    state.counters["p50_us"] = frames[frames.size() / 2];
    state.counters["p99_us"] = frames[frames.size() * 99 / 100];
  }
  state.counters["objects"] = static_cast<double>(s.objects.size());
  // Every component is updated every frame (checked on the canvas's).
  if (first->updates - updatesBefore != static_cast<int>(frames.size())) state.SkipWithError("a frame skipped updates");
}

}  // namespace

// (routines, tweens)
BENCHMARK(BM_IdleFrame)->Args({100, 100})->Args({0, 0})->Args({100, 0})->Args({0, 100})->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
