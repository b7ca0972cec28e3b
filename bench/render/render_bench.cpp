// Offscreen frame cost of a busy screen, and the headless game's cold start and memory.
//
//   bench_render --benchmark_filter=Frame      one 540 x 960 frame of 200 widgets
//   bench_render --benchmark_filter=ColdStart  diamondgrove --headless to its first frame
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "gallery/sample_scene.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/drivers/sdl/renderer.h"
#include "platform/drivers/sdl/sdl_session.h"
#include "platform/engine/ui/canvas_group.h"
#include "platform/engine/ui/image.h"
#include "platform/engine/ui/layout_group.h"
#include "platform/engine/ui/scroll_rect.h"
#include "platform/engine/ui/slider.h"
#include "platform/engine/ui/text.h"

namespace {

using namespace dg;

// 80 texts, 100 images (pictures and rounded shapes), 10 sliders and one scroll view.
void BuildBusyScreen(World& world) {
  // Anchors from 0 to 1 with a zero size delta stretch the root over its whole parent, so it has
  // no fixed size of its own.
  GameObject* root = world.CreateObject("Screen");
  root->transform().anchorMin = {0, 0};
  root->transform().anchorMax = {1, 1};
  root->transform().sizeDelta = {0, 0};
  const char* art[] = {"Art/diamond.svg", "Art/dollar.svg", "Art/gift_box.svg", "Art/chest.svg", "Art/cell.svg"};
  // Running totals kept by hand: code that adds an Image or a Text must raise them too, because
  // the row loop at the end uses them to decide when to stop.
  int images = 0, texts = 0;
  for (int i = 0; i < 40; ++i) {  // a grid of tiles: picture + label each
    GameObject* tile = world.CreateObject("Tile" + std::to_string(i), root);
    const int column = i % 5, row = i / 5;
    // Five columns 110 apart and eight rows 70 apart, centred on x = 0. Tile 7 is column 2, row 1,
    // so it sits at (0, 330).
    tile->transform().anchoredPosition = {-220.0f + static_cast<float>(column * 110),
                                          400.0f - static_cast<float>(row * 70)};
    tile->transform().sizeDelta = {100, 60};
    auto* bg = tile->AddComponent<Image>();
    bg->color = {1, 0.97f, 0.9f, 1};
    bg->cornerRadius = 12;
    GameObject* icon = world.CreateObject("Icon", tile);
    icon->transform().anchoredPosition = {-30, 0};
    icon->transform().sizeDelta = {40, 40};
    icon->AddComponent<Image>()->sprite = art[i % 5];
    GameObject* label = world.CreateObject("Label", tile);
    label->transform().anchoredPosition = {18, 0};
    label->transform().sizeDelta = {60, 40};
    auto* t = label->AddComponent<Text>();
    t->fontSize = 22;
    t->color = {0.29f, 0.23f, 0.16f, 1};
    // Every third label carries colour markup, so drawing covers rich text as well as plain: tile
    // 3 shows a coloured 3 followed by k, tile 4 shows 500.
    t->SetText(i % 3 ? std::to_string(i * 125) : "<color=#F2545B>" + std::to_string(i) + "</color>k");
    images += 2;
    ++texts;
  }
  for (int i = 0; i < 10; ++i) {  // sliders: track and fill
    GameObject* s = world.CreateObject("Slider" + std::to_string(i), root);
    // A step of 28 under a height of 18 leaves a gap of 10 between tracks, the last one lying at y
    // = -422.
    s->transform().anchoredPosition = {-130, -170.0f - i * 28};
    s->transform().sizeDelta = {240, 18};
    auto* track = s->AddComponent<Image>();
    track->color = {0.89f, 0.75f, 0.53f, 1};
    track->cornerRadius = 9;
    GameObject* fill = world.CreateObject("Fill", s);
    fill->AddComponent<Image>()->color = {0.24f, 0.75f, 0.36f, 1};
    auto* slider = s->AddComponent<Slider>();
    slider->fillRect = &fill->transform();
    fill->transform().anchorMin = {0, 0};
    fill->transform().anchorMax = {1, 1};
    fill->transform().sizeDelta = {0, 0};
    // Set last, once the fill is attached and its full-size anchors are written, so those
    // assignments cannot overwrite what the value does to the fill. Values run from 0 to 0.9.
    slider->SetValue(0.1f * i);
    images += 2;
  }
  // One scroll view of rows: background, text, amount.
  GameObject* view = world.CreateObject("List", root);
  view->transform().anchoredPosition = {140, -300};
  view->transform().sizeDelta = {240, 300};
  view->AddComponent<Image>()->color = {1, 1, 1, 0.5f};
  view->AddComponent<RectMask>();
  GameObject* content = world.CreateObject("Content", view);
  // Pinned to the view's top edge with the pivot at its own top, so the content extends downward
  // as rows are added.
  content->transform().anchorMin = {0, 1};
  content->transform().anchorMax = {1, 1};
  content->transform().pivot = {0.5f, 1};
  content->transform().sizeDelta = {0, 0};
  content->AddComponent<VerticalLayoutGroup>()->spacing = 4;
  auto* scroll = view->AddComponent<ScrollRect>();
  scroll->content = &content->transform();
  ++images;
  // The tiles have made 40 texts, so twenty rows of two labels bring the total to 80.
  while (images < 100 || texts < 80) {
    GameObject* row = world.CreateObject("Row", content);
    row->transform().sizeDelta = {0, 40};
    if (images < 100) {
      auto* bg = row->AddComponent<Image>();
      bg->color = {1, 0.97f, 0.9f, 1};
      bg->cornerRadius = 8;
      ++images;
    }
    // The first label is on the left, the second on the right. With 40 texts made, the first row
    // reads Row 40 and 410, as the count rises between the two.
    for (int k = 0; k < 2 && texts < 80; ++k) {
      GameObject* label = world.CreateObject("Label", row);
      label->transform().anchorMin = {0, 0};
      label->transform().anchorMax = {1, 1};
      label->transform().sizeDelta = {-20, 0};
      auto* t = label->AddComponent<Text>();
      t->fontSize = 20;
      t->alignment = k ? TextAnchor::MiddleRight : TextAnchor::MiddleLeft;
      t->color = {0.29f, 0.23f, 0.16f, 1};
      t->SetText(k ? std::to_string(texts * 10) : "Row " + std::to_string(texts));
      ++texts;
    }
  }
}

// Times a game step plus a full redraw. The session is declared first, so it is destroyed last,
// after the renderer and the world.
void BM_OffscreenFrame200Widgets(benchmark::State& state) {
  SdlSession sdl(true);
  World world;
  BuildBusyScreen(world);
  world.Step(1.0f / 60);
  std::string error;
  auto renderer = Renderer::Create(RendererOptions{}, &error);
  if (!renderer) {
    state.SkipWithError(error.c_str());
    return;
  }
  renderer->Draw(world);  // warm caches: the steady state is what a frame costs
  for (auto _ : state) {
    world.Step(1.0f / 60);
    renderer->Invalidate();  // the whole frame each time: a still screen would draw nothing
    renderer->Draw(world);
    // Makes the compiler treat memory as changed here, so it cannot drop or postpone the frame's
    // writes.
    benchmark::ClobberMemory();
  }
  // Taken from the last draw, as a check on how much of the screen was really drawn.
  state.counters["objects"] = renderer->stats().objectsDrawn;
}
// Five repetitions, of which only the aggregates such as mean, median and deviation are printed.
BENCHMARK(BM_OffscreenFrame200Widgets)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The same timed loop over a scene loaded from data. Its components are registered before the
// load.
void BM_OffscreenSampleScene(benchmark::State& state) {
  SdlSession sdl(true);
  RegisterSampleComponents();
  World world;
  world.LoadScene(kSampleScene);
  world.Step(1.0f / 60);
  std::string error;
  auto renderer = Renderer::Create(RendererOptions{}, &error);
  if (!renderer) {
    state.SkipWithError(error.c_str());
    return;
  }
  renderer->Draw(world);
  for (auto _ : state) {
    world.Step(1.0f / 60);
    renderer->Invalidate();
    renderer->Draw(world);
  }
}
BENCHMARK(BM_OffscreenSampleScene)->Unit(benchmark::kMillisecond);

#ifdef DG_GAME_BINARY
// Start-up of the headless game to its first drawn frame (the script's first line runs
// after it), and the peak resident memory of the whole run.
void BM_ColdStartHeadless(benchmark::State& state) {
  // The process id keeps two benchmark runs at the same time out of each other's folder.
  auto dir = std::filesystem::temp_directory_path() / ("dg_bench_cold_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::string script = (dir / "one.dgs").string();
  // The unnamed stream is destroyed at the end of this statement, so the script is flushed and
  // closed before a child reads it.
  std::ofstream(script) << "frames 1\n";
  long peakKb = 0;
  for (auto _ : state) {
    // Each start gets an absent data folder, removed before the clock starts so that the deletion
    // is not timed.
    std::filesystem::remove_all(dir / "data");
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
      // The child's output is not the benchmark's; a child that cannot silence it stops.
      if (std::freopen("/dev/null", "w", stdout) == nullptr || std::freopen("/dev/null", "w", stderr) == nullptr)
        _exit(126);
      std::string data = (dir / "data").string();
      // On success this call does not return, so the exit below it is reached only when the
      // program could not be started. The list must end in a null pointer of pointer type, since
      // the arguments are variadic.
      execl(DG_GAME_BINARY, DG_GAME_BINARY, "--headless", "--script", script.c_str(), "--data", data.c_str(), "--scene",
            "90", static_cast<char*>(nullptr));
      // Leaves without running the exit handlers or flushing the stdio buffers copied from the
      // parent.
      _exit(127);
    }
    int status = 0;
    rusage usage{};
    // Waits for this child and gets its own resource usage, so the elapsed time covers process
    // creation, the scripted frame and shutdown.
    wait4(pid, &status, 0, &usage);
    auto elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(elapsed);
    peakKb = std::max(peakKb, usage.ru_maxrss);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("the game did not finish its script");
  }
  // Linux gives the peak in kilobytes, so 131072 becomes 128. It is the highest of all the starts,
  // not their mean.
  state.counters["peak_rss_MB"] = peakKb / 1024.0;
  std::filesystem::remove_all(dir);
}
// Manual time makes the benchmark use the value passed to SetIterationTime, and the fixed count
// limits it to ten launches.
BENCHMARK(BM_ColdStartHeadless)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
#endif

}  // namespace

BENCHMARK_MAIN();
