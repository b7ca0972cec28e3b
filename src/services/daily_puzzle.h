#pragma once
// The daily puzzle's standing in the save (services/stored_keys.h, "Daily puzzle"): the UTC
// day of the last daily finished, the streak of days in a row up to it and the best streak.
//
// Days are UTC days, the same for every player (puzzle/daily_layout.h makes the day's
// board). Finishing the day's puzzle once pays kDailyDiamonds, stored as owed in the commit
// that counts the day (services/owed_rewards.h); the banner that shows them pays them.
// The streak goes on when the last daily was yesterday, starts again at 1 when a day was
// missed. The clock rules of the offline earnings hold: a device clock set back to a day
// before the last daily pays nothing and leaves the streak as it was. Main thread only.
#include "platform/time/date_time.h"

namespace dg::daily_puzzle {

inline constexpr int kDailyDiamonds = 10;

// The UTC day of `utc`: whole days since 1970-01-01.
int DayNumber(DateTime utc);

// True when the puzzle of `today` was finished (or the last one lies after it: the clock
// was set back), so it pays no more today.
bool DoneOn(int today);
// The streak as it stands on `today`: the stored one while the last daily was today or
// yesterday (or lies after today), else 0 (a day was missed).
int CurrentStreak(int today);
int BestStreak();

// The day's puzzle is finished: when it was not yet done on `today`, the streak moves on
// (or starts again), the day is stored and kDailyDiamonds are owed, in one commit. Returns
// the diamonds owed by this finish (0 when the day was already done or the clock went back).
int FinishDay(int today);

}  // namespace dg::daily_puzzle
