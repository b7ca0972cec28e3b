/*
 * Turns a day number into a board: the salted number seeds one generator state that the candidates
 * draw from in turn, and the weekday picks one after sorting.
 */
#include "puzzle/daily_layout.h"

#include <algorithm>
#include <cstdint>

#include "puzzle/level_generator.h"

namespace dg::daily_layout {
namespace {

constexpr int kDiamond = 6, kPlain = 7;
// Kept apart from the seeds the shipped levels were made with.
constexpr uint64_t kDailySalt = 0xD41C'0000'0000'0000ull;

}  // namespace

// Adding 7 keeps the result non-negative for days before 1970: day -1 gives (-1 + 10) % 7 = 2,
// Wednesday.
int Weekday(int dayNumber) { return ((dayNumber % 7) + 7 + 3) % 7; }

std::vector<int> ForDay(int dayNumber) {
  uint64_t state = kDailySalt ^ static_cast<uint64_t>(static_cast<uint32_t>(dayNumber));
  std::vector<levelgen::Layout> candidates;
  candidates.reserve(kCandidates);
  for (int i = 0; i < kCandidates; ++i) candidates.push_back(levelgen::MakeCandidate(state));
  // Equal difficulties fall back to the codes, so the order depends on the layouts' content alone.
  std::stable_sort(candidates.begin(), candidates.end(), [](const levelgen::Layout& a, const levelgen::Layout& b) {
    return a.difficulty != b.difficulty ? a.difficulty < b.difficulty : a.codes < b.codes;
  });
  // Monday takes index 1 * 40 / 8 = 5 and Sunday 35, so the index stays inside the list.
  const int place = (Weekday(dayNumber) + 1) * kCandidates / 8;
  std::vector<int> codes = candidates[static_cast<size_t>(place)].codes;
  std::replace(codes.begin(), codes.end(), kDiamond, kPlain);
  return codes;
}

}  // namespace dg::daily_layout
