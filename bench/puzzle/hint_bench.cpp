// The cost of one press of the board's hint over every shipped level: from the empty
// board, and from the worst path a player can leave — the longest dead end of the level,
// where the hint has to try every shorter start before it finds the cell to back up to.
//
// Reported per press: the mean (benchmark's own figure) and the slowest level's press
// ("worst_us"). Goal: 1 ms or less per press.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "puzzle/path_model.h"
#include "puzzle/path_rules.h"
#include "puzzle/path_solver.h"
#include "services/game_data.h"

namespace dg {
namespace {

struct HintCase {
  path_rules::LevelLayout layout;
  std::vector<int> drawn;
};

// The longest path from the 1 that stops with no cell left to enter and cannot finish.
void LongestDeadEnd(const PathModel& model, std::vector<int>& best) {
  bool moved = false;
  for (int id = 1; id <= model.cellCount(); ++id) {
    PathModel next = model;
    path_rules::OfferOutcome outcome = next.OfferCell(id);
    if (outcome != path_rules::OfferOutcome::Start && outcome != path_rules::OfferOutcome::Step) continue;
    moved = true;
    if (!next.completed()) LongestDeadEnd(next, best);
  }
  if (!moved && !model.completed() && model.path().size() > best.size()) best = model.path();
}

std::vector<HintCase> ShippedCases() {
  std::ifstream in(std::filesystem::path(DG_SOURCE_DIR) / "assets/Data/LevelData.json");
  std::stringstream text;
  text << in.rdbuf();
  std::string error;
  std::optional<LevelData> data = LevelDataFromJson(nlohmann::json::parse(text.str(), nullptr, false, true), &error);
  std::vector<HintCase> cases;
  if (!data) return cases;
  for (const LevelProperty& p : data->LevelProperties_) {
    std::optional<std::vector<int>> values = ParseLevelInfo(p.LevelInfo);
    if (!values) continue;
    path_rules::LevelLayout layout = path_rules::LayoutFromValues(*values);
    cases.push_back({layout, {}});
    std::vector<int> deadEnd;
    LongestDeadEnd(PathModel(layout), deadEnd);
    if (!deadEnd.empty()) cases.push_back({layout, deadEnd});
  }
  return cases;
}

void BM_HintPress(benchmark::State& state) {
  std::vector<HintCase> cases = ShippedCases();
  if (cases.empty()) {
    state.SkipWithError("no shipped levels found");
    return;
  }
  std::vector<double> worst(cases.size(), 0.0);
  size_t i = 0;
  for (auto _ : state) {
    const HintCase& c = cases[i];
    auto begin = std::chrono::steady_clock::now();
    PathHint hint = HintForPath(c.layout, c.drawn);
    benchmark::DoNotOptimize(hint);
    double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin).count();
    worst[i] = std::max(worst[i], us);
    i = (i + 1) % cases.size();
  }
  state.counters["worst_us"] = *std::max_element(worst.begin(), worst.end());
}
BENCHMARK(BM_HintPress)->Iterations(20000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace dg

BENCHMARK_MAIN();
