#pragma once
// Offline earnings: what the money tree earned while the game was closed, one tap's worth
// of diamonds for every 10 seconds since the stamp the tree last wrote ("LastTime").
#include <string>

#include "platform/time/date_time.h"

namespace dg {

// The diamonds for `lastTimeText` (the stored stamp; empty on a first launch) at `now`
// with `perTap` diamonds per tap: seconds ÷ 10 × perTap in single precision, taken to the
// nearest integer with halves to even (15 s at 1 → 2, 25 s at 1 → 2), capped at the
// largest int. Logs the stamp and the time away.
//
// Pays 0 when there is no stamp, when it cannot be read, and when it lies in the future:
// a device clock set back must not take diamonds away. Each of those is logged.
// `awaySeconds`, when given, receives the time away (0 when nothing is paid).
int OfflineEarnings(const std::string& lastTimeText, DateTime now, int perTap, double* awaySeconds = nullptr);

// A time away in the words of the welcome-back panel: "45 s", "5 min", "2 h 5 min", "2 h",
// "3 d 4 h". Whole units only, the smaller one dropped when it is 0.
std::string FormatTimeAway(double seconds);

// A time span as "[-][d.]hh:mm:ss" (95 s → "00:01:35", 2 days 3 s → "2.00:00:03").
std::string FormatTimeSpan(double seconds);

}  // namespace dg
