#include "services/level_progress.h"

#include "platform/host/host.h"
#include "platform/drivers/store/key_value_store.h"
#include "services/owed_rewards.h"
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

void FinishLevel(PlayerService* wallet, bool owePaypalReward) {
  saved_game::InOneCommit([&] {
    Store().SetInt(stored_key::kCurLevel, StoredLevel() + 1);
    if (!wallet) return;
    KeepLevelDiamonds(*wallet);
    if (owePaypalReward) owed_rewards::OwePaypalOffer(owed_rewards::PaypalOffer::LevelReward);
  });
}

}  // namespace dg::level_progress
