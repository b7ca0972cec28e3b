#pragma once
// The player's statistics, kept in the save (services/stored_keys.h, "Statistics"): levels
// finished, diamonds earned, rewarded videos watched and time played, counted where they
// happen; the stars and the daily streaks are read from their own services. Each count
// joins the caller's batch. Main thread only.
#include "platform/time/date_time.h"

namespace dg::play_statistics {

struct Figures {
  int levelsFinished = 0;
  int stars = 0;
  int currentStreak = 0;
  int bestStreak = 0;
  int diamondsEarned = 0;
  int videosWatched = 0;
  double secondsPlayed = 0;
};

// Every figure as stored now; the streaks as they stand on `utcNow`'s day.
Figures Read(DateTime utcNow);

// A level finished by a path (a replay too).
void CountLevelFinished();
// Diamonds earned: a pickup, a claim, a tree tap. A take-back of picked diamonds counts
// them off again (a negative `diamonds`); the count never goes below 0.
void CountDiamondsEarned(int diamonds);
// A rewarded video watched to its reward.
void CountVideoWatched();
// Game time that ran (each frame's). It is stored every kTimeStepSeconds, so that the save
// is not written every frame (a kill loses less than one step); Read counts what is not yet
// stored.
inline constexpr double kTimeStepSeconds = 30.0;
void AddTimePlayed(double seconds);
// Stores the time played not yet stored (the game is closing).
void StoreTimePlayed();

}  // namespace dg::play_statistics
