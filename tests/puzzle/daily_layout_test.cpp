// The daily puzzle's board: one a day, the same wherever it is made, fair under the board's
// rules, and harder as the week goes on.
#include "puzzle/daily_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "puzzle/level_generator.h"
#include "puzzle/path_rules.h"
#include "puzzle/path_solver.h"

namespace dg {
namespace {

// The day number counts from day 0, a Thursday with weekday 3. Here 20815 + 3 = 20818 = 7 × 2974,
// so the weekday is 0, Monday.
constexpr int kMonday = 20815;  // 2026-12-28

TEST(DailyLayout, OneFairBoardADayTheSameEachTimeItIsMade) {
  EXPECT_EQ(daily_layout::Weekday(0), 3) << "1970-01-01 was a Thursday";
  EXPECT_EQ(daily_layout::Weekday(kMonday), 0);
  std::set<std::vector<int>> boards;
  for (int day = kMonday; day < kMonday + 28; ++day) {
    std::vector<int> codes = daily_layout::ForDay(day);
    EXPECT_EQ(codes, daily_layout::ForDay(day)) << "day " << day;
    ASSERT_EQ(codes.size(), 16u);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 6), 0) << "the day pays its reward, not its cells";
    SolveReport r = SolveLevel(path_rules::LayoutFromValues(codes), 0);
    EXPECT_TRUE(r.solvable()) << levelgen::LevelInfoText(codes);
    // A path that needs a step such as 4 to 5, from one row's end to the next row's start, would
    // be legal but hard to see.
    EXPECT_FALSE(r.needsRowWrap()) << levelgen::LevelInfoText(codes);
    boards.insert(levelgen::CanonicalForm(codes));
  }
  // Of the 28 boards compared by canonical form, at most one may repeat another.
  EXPECT_GE(boards.size(), 27u) << "the days do not repeat one board";
}

TEST(DailyLayout, TheWeekClimbsFromMondayToSunday) {
  double byWeekday[7] = {};
  const int weeks = 12;
  for (int week = 0; week < weeks; ++week)
    for (int d = 0; d < 7; ++d) {
      std::vector<int> codes = daily_layout::ForDay(kMonday + week * 7 + d);
      // Dividing each term by the number of weeks adds up to the weekday's average. A negative
      // difficulty counts as 0, so it cannot pull that average down.
      byWeekday[d] += std::max(0.0, SolveLevel(path_rules::LayoutFromValues(codes), 0).difficultyBits()) / weeks;
    }
  for (int d = 1; d < 7; ++d) EXPECT_LE(byWeekday[d - 1], byWeekday[d]) << "weekday " << d;
  EXPECT_LT(byWeekday[0] + 1.0, byWeekday[6]) << "Sunday is clearly harder than Monday";
}

}  // namespace
}  // namespace dg
