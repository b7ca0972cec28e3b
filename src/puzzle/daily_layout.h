#pragma once
// The daily puzzle's board: one layout a UTC day, the same for every player, made by the
// level generator (puzzle/level_generator.h) from the day's number alone.
//
// The day's band: the week climbs, Monday easiest, Sunday hardest. Of kCandidates layouts
// the day's seed gives, sorted by difficulty, the day takes the one at its weekday's place
// (Monday the first eighth, Sunday the seventh), so no day is a giveaway or a wall. The
// board pays its diamonds once, as the day's reward (services/daily_puzzle.h), so its
// diamond cells are plain.
#include <vector>

namespace dg::daily_layout {

inline constexpr int kCandidates = 40;

// 0 Monday … 6 Sunday, for a UTC day number (day 0, 1970-01-01, was a Thursday).
int Weekday(int dayNumber);

// The 16 cell codes of the day's board.
std::vector<int> ForDay(int dayNumber);

}  // namespace dg::daily_layout
