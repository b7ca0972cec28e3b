/*
 * Counts what the player does as running totals in the store, and gathers them with the stars and
 * streaks into one set of figures. Play time takes a detour: frames add up in the wallet's memory
 * and move to the store in steps, so the true total is the stored part plus the unstored part.
 * Stored values are cleaned as they are read, and the next count then builds on the cleaned value.
 */
#include "services/play_statistics.h"

#include <algorithm>
#include <cmath>

#include "platform/host/host.h"
#include "platform/drivers/store/key_value_store.h"
#include "services/daily_puzzle.h"
#include "services/level_progress.h"
#include "services/level_stars.h"
#include "services/player_service.h"
#include "services/stored_keys.h"

namespace dg::play_statistics {
namespace {

KeyValueStore& Store() { return host().Store(); }

// Time played since it was last stored: held by the wallet's working values, so that it
// ends with the game's services.
double Unstored() {
  // The wallet may be gone while the game closes; nothing is unstored then.
  PlayerService* wallet = PlayerService::Instance();
  return wallet ? wallet->UnstoredPlaySeconds() : 0;
}

double StoredSeconds() {
  const float seconds = Store().GetFloat(stored_key::kTimePlayed, 0.0f);
  return std::isfinite(seconds) && seconds > 0 ? seconds : 0.0;
}

// A damaged count reads as 0 rather than as a negative figure.
int StoredCount(const char* key) { return std::max(Store().GetInt(key, 0), 0); }

}  // namespace

Figures Read(DateTime utcNow) {
  Figures f;
  f.levelsFinished = StoredCount(stored_key::kLevelsFinished);
  f.stars = level_stars::TotalStars(level_progress::StoredLevel());
  const int today = daily_puzzle::DayNumber(utcNow);
  f.currentStreak = daily_puzzle::CurrentStreak(today);
  f.bestStreak = daily_puzzle::BestStreak();
  f.diamondsEarned = StoredCount(stored_key::kDiamondsEarned);
  f.videosWatched = StoredCount(stored_key::kVideosWatched);
  f.secondsPlayed = StoredSeconds() + Unstored();
  return f;
}

void CountLevelFinished() {
  Store().SetInt(stored_key::kLevelsFinished, SaturatingAdd(StoredCount(stored_key::kLevelsFinished), 1));
}

void CountDiamondsEarned(int diamonds) {
  if (diamonds == 0) return;
  // The outer max holds the floor when diamonds are taken back: 3 stored and -5 give -2, which is
  // stored as 0.
  const int now = std::max(SaturatingAdd(StoredCount(stored_key::kDiamondsEarned), diamonds), 0);
  Store().SetInt(stored_key::kDiamondsEarned, now);
}

void CountVideoWatched() {
  Store().SetInt(stored_key::kVideosWatched, SaturatingAdd(StoredCount(stored_key::kVideosWatched), 1));
}

void AddTimePlayed(double seconds) {
  // Written as a negated comparison so that NaN, which compares false with everything, is turned
  // away too.
  if (!(seconds > 0) || !std::isfinite(seconds)) return;
  PlayerService* wallet = PlayerService::Instance();
  if (!wallet) return;
  wallet->AddUnstoredPlaySeconds(seconds);
  // With 29.99 seconds waiting, a frame of 0.016 brings 30.006 and triggers the write.
  if (wallet->UnstoredPlaySeconds() >= kTimeStepSeconds) StoreTimePlayed();
}

void StoreTimePlayed() {
  PlayerService* wallet = PlayerService::Instance();
  if (!wallet || wallet->UnstoredPlaySeconds() <= 0) return;
  // The sum is formed in double and narrowed only for the store. The unstored part is cleared
  // after the write; clearing it first would add 0 and lose the step.
  Store().SetFloat(stored_key::kTimePlayed, static_cast<float>(StoredSeconds() + wallet->UnstoredPlaySeconds()));
  wallet->ForgetUnstoredPlaySeconds();
}

}  // namespace dg::play_statistics
