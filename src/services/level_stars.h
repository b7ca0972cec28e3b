#pragma once
// Stars: how cleanly a level was finished, and the best finish of each level kept in the
// save ("LevelStars<n>", services/stored_keys.h).
//
// A finish by a path earns three stars, less one for asking for the hint and less one for
// backing up more than kFreeBackSteps steps in the attempt (each cell taken off the end of
// the path is one step; a restart starts a new attempt). So one, two or three: a finished
// level always has at least one. A skipped level earns none. A replay keeps the better of
// its stars and the stored ones. Main thread only.

namespace dg::level_stars {

inline constexpr int kMostStars = 3;
// Backing up this many steps in one attempt still earns every star: a wrong turn or two.
inline constexpr int kFreeBackSteps = 3;

// The stars of a finish with or without the hint and with that many steps backed up.
int StarsForFinish(bool hintUsed, int stepsBackedUp);

// The most stars stored for `level`; 0 when it was not finished by a path (or the stored
// value is not 1-3, which is logged).
int BestStars(int level);

// Stores `stars` for `level` when they beat the stored best (joins the caller's batch).
// Returns the best now.
int KeepBest(int level, int stars);

// The best stars of levels 1..lastLevel added up. A damaged save's level beyond
// kMostLevelsCounted is not walked to its end: only the first kMostLevelsCounted count.
inline constexpr int kMostLevelsCounted = 100000;
int TotalStars(int lastLevel);

}  // namespace dg::level_stars
