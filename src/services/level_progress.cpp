#include "services/level_progress.h"

#include "platform/host/host.h"
#include "platform/drivers/store/key_value_store.h"
#include "services/level_stars.h"
#include "services/owed_rewards.h"
#include "services/play_statistics.h"
#include "services/player_service.h"
#include "services/saved_game.h"
#include "services/stored_keys.h"

namespace dg::level_progress {
namespace {

KeyValueStore& Store() { return host().Store(); }

}  // namespace

int StoredLevel() { return Store().GetInt(stored_key::kCurLevel, 1); }

bool LessonDone() { return Store().GetInt(stored_key::kLessonDone, 0) != 0; }

void MarkLessonDone() { Store().SetInt(stored_key::kLessonDone, 1); }

void KeepLevelDiamonds(PlayerService& wallet) {
  saved_game::InOneCommit([&] {
    wallet.TempLevelDiamondNum = 0;
    wallet.SetDiamondNum(wallet.DiamondNum());  // stored again; every display refreshed
    owed_rewards::ForgetLevelDiamonds();
  });
}

namespace {

// Inside a commit: the stars of a finish by a path, and the finish counted.
int KeepFinish(int level, int stars) {
  if (stars <= 0) return level_stars::BestStars(level);
  play_statistics::CountLevelFinished();
  return level_stars::KeepBest(level, stars);
}

}  // namespace

void FinishLevel(PlayerService* wallet, bool owePaypalReward, int stars) {
  saved_game::InOneCommit([&] {
    const int level = StoredLevel();
    Store().SetInt(stored_key::kCurLevel, level + 1);
    KeepFinish(level, stars);
    if (!wallet) return;
    KeepLevelDiamonds(*wallet);
    if (owePaypalReward) owed_rewards::OwePaypalOffer(owed_rewards::PaypalOffer::LevelReward);
  });
}

int FinishReplay(PlayerService& wallet, int level, int stars) {
  int best = 0;
  saved_game::InOneCommit([&] {
    KeepLevelDiamonds(wallet);
    best = KeepFinish(level, stars);
  });
  return best;
}

}  // namespace dg::level_progress
