// How fast the level generator makes layouts. Each candidate is a random path-shaped board
// judged by the full solver (every finishing path counted), which is most of the cost.
//
// Reported as "layouts/s": candidates per second, and finished layouts per second for a
// whole ordered run (candidates for the pool, duplicate removal, sorting and banding).
#include <benchmark/benchmark.h>

#include "puzzle/level_generator.h"

namespace dg::levelgen {
namespace {

void BM_Candidate(benchmark::State& state) {
  uint64_t seed = 15;
  for (auto _ : state) benchmark::DoNotOptimize(MakeCandidate(seed));
  state.counters["layouts/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Candidate)->Unit(benchmark::kMillisecond);

void BM_OrderedRun(benchmark::State& state) {
  Options options;
  options.count = static_cast<int>(state.range(0));
  int64_t made = 0;
  for (auto _ : state) {
    std::vector<Layout> layouts = Generate(options);
    made += static_cast<int64_t>(layouts.size());
    ++options.seed;
  }
  state.counters["layouts/s"] = benchmark::Counter(static_cast<double>(made), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OrderedRun)->Arg(30)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace dg::levelgen

BENCHMARK_MAIN();
