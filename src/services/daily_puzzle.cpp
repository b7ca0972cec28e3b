#include "services/daily_puzzle.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/host/host.h"
#include "platform/log/log.h"
#include "platform/drivers/store/key_value_store.h"
#include "services/owed_rewards.h"
#include "services/saved_game.h"
#include "services/stored_keys.h"

namespace dg::daily_puzzle {
namespace {

KeyValueStore& Store() { return host().Store(); }

int LastDay() { return std::max(Store().GetInt(stored_key::kDailyLastDay, 0), 0); }
int StoredStreak() { return std::max(Store().GetInt(stored_key::kDailyStreak, 0), 0); }

}  // namespace

int DayNumber(DateTime utc) { return static_cast<int>(std::floor(utc.Seconds() / 86400.0)); }

bool DoneOn(int today) {
  const int last = LastDay();
  return last > 0 && last >= today;
}

int CurrentStreak(int today) {
  const int last = LastDay();
  if (last <= 0) return 0;
  return last >= today - 1 ? StoredStreak() : 0;
}

int BestStreak() { return std::max(Store().GetInt(stored_key::kDailyBestStreak, 0), StoredStreak()); }

int FinishDay(int today) {
  const int last = LastDay();
  if (last > today) {
    log::Warning("daily puzzle: the last one was finished on day " + std::to_string(last) + ", after today (day " +
                 std::to_string(today) + "; the device clock was set back?); nothing is paid");
    return 0;
  }
  if (last == today) {
    log::Info("daily puzzle: today's was already finished; nothing more is paid");
    return 0;
  }
  const int streak = last == today - 1 ? StoredStreak() + 1 : 1;
  saved_game::InOneCommit([&] {
    KeyValueStore& store = Store();
    store.SetInt(stored_key::kDailyLastDay, today);
    store.SetInt(stored_key::kDailyStreak, streak);
    store.SetInt(stored_key::kDailyBestStreak, std::max(BestStreak(), streak));
    owed_rewards::OweDailyDiamonds(kDailyDiamonds);
  });
  log::Info("daily puzzle: day " + std::to_string(today) + " finished, streak " + std::to_string(streak) + ", " +
            std::to_string(kDailyDiamonds) + " diamonds owed");
  return kDailyDiamonds;
}

}  // namespace dg::daily_puzzle
