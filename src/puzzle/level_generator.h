#pragma once
// Makes new 4 × 4 layouts for the one-stroke path, in the cell codes of the shipped level
// data (1–4 numbers, 5 obstacle, 6 diamond, 7 plain). Every layout is built around a path
// that never steps from the end of a row to the start of the next, then judged by the
// board's own solver, so what the generator promises is what the board accepts. The same
// seed always gives the same layouts in the same order.
#include <cstdint>
#include <string>
#include <vector>

namespace dg::levelgen {

struct Layout {
  std::vector<int> codes;  // 16 cell codes, cell j has grid id j + 1
  double difficulty = 0;   // SolveReport::difficultyBits, 0 = every choice wins
};

// The layout as the level data stores it: codes joined by '-'.
std::string LevelInfoText(const std::vector<int>& codes);

// The smallest of the eight turned and mirrored forms of the board, so that two layouts
// that are one another's rotation or mirror image share one key.
std::vector<int> CanonicalForm(const std::vector<int>& codes);

struct Options {
  uint64_t seed = 1;
  int count = 280;  // layouts wanted
  // Layouts that must not be repeated in any turned or mirrored form (the shipped ones).
  std::vector<std::vector<int>> avoid;
  int bandLength = 10;  // levels per difficulty step; the last level of each band is easy
  int poolFactor = 6;   // candidates made per layout wanted, to choose the curve from
  // The levels other than the rests are drawn only from candidates at least this hard, so
  // that new layouts go on from where the levels kept before them ended (0: from the easiest).
  double floor = 0;
};

// One random candidate: solvable without a row wrap by construction, judged by the solver.
Layout MakeCandidate(uint64_t& state);

// `count` distinct layouts ordered in bands: within a band difficulty rises, each band
// starts harder than the one before, and each band ends with an easy level as a rest.
// With a floor, the first band starts at it. Fewer than `count` only when the candidates
// run out of distinct layouts.
std::vector<Layout> Generate(const Options& options);

}  // namespace dg::levelgen
