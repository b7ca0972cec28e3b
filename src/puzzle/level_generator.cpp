#include "puzzle/level_generator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>

#include "puzzle/path_rules.h"
#include "puzzle/path_solver.h"

namespace dg::levelgen {
namespace {

constexpr int kSide = path_rules::kRowLength;
constexpr int kCells = path_rules::kBoardCells;
constexpr int kObstacle = 5, kDiamond = 6, kPlain = 7;

// splitmix64: fixed arithmetic, so a seed means the same layouts on every compiler and
// standard library (the standard distributions are not specified bit for bit).
uint64_t Next(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

int Below(uint64_t& state, int n) { return static_cast<int>(Next(state) % static_cast<uint64_t>(n)); }

// Neighbours on the drawn board: left, right, up, down — never across a row end.
std::vector<int> GridNeighbours(int cell) {
  std::vector<int> out;
  int row = cell / kSide, col = cell % kSide;
  if (col > 0) out.push_back(cell - 1);
  if (col < kSide - 1) out.push_back(cell + 1);
  if (row > 0) out.push_back(cell - kSide);
  if (row < kSide - 1) out.push_back(cell + kSide);
  return out;
}

// A self-avoiding walk of `length` cells in random order, found depth first; false when
// the step budget runs out (the caller tries a new start).
bool Walk(uint64_t& state, int length, std::vector<int>& path, std::array<bool, kCells>& used, int& budget) {
  if (static_cast<int>(path.size()) == length) return true;
  if (--budget < 0) return false;
  std::vector<int> next = GridNeighbours(path.back());
  for (size_t i = next.size(); i > 1; --i)
    std::swap(next[i - 1], next[static_cast<size_t>(Below(state, static_cast<int>(i)))]);
  for (int cell : next) {
    if (used[static_cast<size_t>(cell)]) continue;
    used[static_cast<size_t>(cell)] = true;
    path.push_back(cell);
    if (Walk(state, length, path, used, budget)) return true;
    path.pop_back();
    used[static_cast<size_t>(cell)] = false;
  }
  return false;
}

// Cell (row, col) after symmetry `s` of the square (four turns, each with or without a mirror).
int Transform(int cell, int s) {
  int r = cell / kSide, c = cell % kSide;
  if (s & 4) c = kSide - 1 - c;
  for (int t = 0; t < (s & 3); ++t) {
    int nr = c, nc = kSide - 1 - r;
    r = nr;
    c = nc;
  }
  return r * kSide + c;
}

}  // namespace

std::string LevelInfoText(const std::vector<int>& codes) {
  std::string s;
  for (size_t i = 0; i < codes.size(); ++i) s += (i ? "-" : "") + std::to_string(codes[i]);
  return s;
}

std::vector<int> CanonicalForm(const std::vector<int>& codes) {
  std::vector<int> best = codes;
  if (codes.size() != static_cast<size_t>(kCells)) return best;
  for (int s = 1; s < 8; ++s) {
    std::vector<int> form(codes.size());
    for (int cell = 0; cell < kCells; ++cell)
      form[static_cast<size_t>(Transform(cell, s))] = codes[static_cast<size_t>(cell)];
    best = std::min(best, form);
  }
  return best;
}

Layout MakeCandidate(uint64_t& state) {
  // Mostly open boards; a few obstacles shape the harder ones.
  static constexpr int kObstacleChoices[] = {0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 4};
  for (;;) {
    int obstacles = kObstacleChoices[Below(state, static_cast<int>(std::size(kObstacleChoices)))];
    int length = kCells - obstacles;
    std::array<bool, kCells> used{};
    std::vector<int> path{Below(state, kCells)};
    used[static_cast<size_t>(path[0])] = true;
    int budget = 4000;
    if (!Walk(state, length, path, used, budget)) continue;

    std::vector<int> codes(kCells, kObstacle);
    for (int cell : path) codes[static_cast<size_t>(cell)] = Below(state, 100) < 35 ? kDiamond : kPlain;
    // 1 opens the path; 2, 3 and 4 fall at increasing places along it.
    std::array<int, 3> at{};
    do {
      for (int& p : at) p = 1 + Below(state, length - 1);
      std::sort(at.begin(), at.end());
    } while (at[0] == at[1] || at[1] == at[2]);
    codes[static_cast<size_t>(path[0])] = 1;
    for (int n = 0; n < 3; ++n)
      codes[static_cast<size_t>(path[static_cast<size_t>(at[static_cast<size_t>(n)])])] = n + 2;
    // Every level pays something: without a diamond the last plain cell of the path gets one.
    if (std::count(codes.begin(), codes.end(), kDiamond) == 0)
      for (auto cell = path.rbegin(); cell != path.rend(); ++cell)
        if (codes[static_cast<size_t>(*cell)] == kPlain) {
          codes[static_cast<size_t>(*cell)] = kDiamond;
          break;
        }

    SolveReport report = SolveLevel(path_rules::LayoutFromValues(codes), 0);
    if (!report.solvable() || report.needsRowWrap()) continue;  // cannot happen; the solver has the last word
    return Layout{codes, std::max(0.0, report.difficultyBits())};
  }
}

std::vector<Layout> Generate(const Options& options) {
  std::vector<Layout> out;
  if (options.count <= 0) return out;
  std::set<std::vector<int>> seen;
  for (const auto& codes : options.avoid) seen.insert(CanonicalForm(codes));

  int bandLength = std::max(options.bandLength, 2);
  int bands = (options.count + bandLength - 1) / bandLength;
  size_t wanted = static_cast<size_t>(options.count) * static_cast<size_t>(std::max(options.poolFactor, 1));
  wanted = std::max(wanted, static_cast<size_t>(bands * 2 + options.count));
  std::vector<Layout> pool;
  uint64_t state = options.seed;
  // Above a floor only a few candidates qualify: more are tried for the same choice.
  size_t tryLimit = wanted * 20 * (options.floor > 0 ? 20 : 1);
  size_t hardMade = 0;
  for (size_t tries = 0; hardMade < wanted && tries < tryLimit; ++tries) {
    Layout candidate = MakeCandidate(state);
    if (!seen.insert(CanonicalForm(candidate.codes)).second) continue;
    if (candidate.difficulty >= options.floor) ++hardMade;
    pool.push_back(std::move(candidate));
  }
  std::stable_sort(pool.begin(), pool.end(), [](const Layout& a, const Layout& b) {
    return a.difficulty != b.difficulty ? a.difficulty < b.difficulty : a.codes < b.codes;
  });
  if (pool.size() < static_cast<size_t>(options.count)) return pool;

  // The easiest candidates are the rests; the others at or above the floor are cut into one
  // slice per band, in rising order, and each band takes evenly spaced picks from its own slice.
  size_t rests = static_cast<size_t>(bands);
  auto firstAtFloor = std::lower_bound(pool.begin(), pool.end(), options.floor,
                                       [](const Layout& l, double floor) { return l.difficulty < floor; });
  size_t hardBegin = std::max(rests, static_cast<size_t>(firstAtFloor - pool.begin()));
  size_t hardPool = pool.size() - hardBegin;
  size_t perBand = static_cast<size_t>(bandLength - 1);
  if (hardPool < static_cast<size_t>(options.count) - rests) {
    pool.erase(pool.begin(), pool.begin() + static_cast<std::ptrdiff_t>(hardBegin));
    return pool;  // too few distinct layouts that hard: fewer than asked, as the caller sees
  }
  for (size_t b = 0; b < rests && out.size() < static_cast<size_t>(options.count); ++b) {
    size_t begin = hardBegin + hardPool * b / rests, end = hardBegin + hardPool * (b + 1) / rests;
    for (size_t k = 0; k < perBand && out.size() < static_cast<size_t>(options.count); ++k)
      out.push_back(pool[begin + (end - begin) * k / perBand]);
    if (out.size() < static_cast<size_t>(options.count)) out.push_back(pool[b]);
  }
  return out;
}

}  // namespace dg::levelgen
