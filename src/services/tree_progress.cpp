/*
 * Reads and writes the money tree's values in the store and moves its diamonds through the wallet.
 * The payout and the upgrade price live twice, as the wallet's working values and as stored ones,
 * and BuyUpgrade changes both together. Steps that must not be split run inside InOneCommit.
 */
#include "services/tree_progress.h"

#include "platform/host/host.h"
#include "platform/drivers/store/key_value_store.h"
#include "platform/time/date_time.h"
#include "services/player_service.h"
#include "services/saved_game.h"
#include "services/stored_keys.h"

namespace dg::tree_progress {
namespace {

KeyValueStore& Store() { return host().Store(); }

}  // namespace

int StoredPayout(int fallback) { return Store().GetInt(stored_key::kMoneyStandard, fallback); }

int StoredCost(int fallback) { return Store().GetInt(stored_key::kCurUpgradeStandard, fallback); }

int StoredPaypalStage() { return Store().GetInt(stored_key::kPaypalIndex, 0); }

void StorePaypalStage(int stage) { Store().SetInt(stored_key::kPaypalIndex, stage); }

// The balance is not compared with the price here, so the caller settles that first.
void BuyUpgrade(PlayerService& wallet, int price, int payout, int nextCost) {
  saved_game::InOneCommit([&] {
    wallet.AddDiamonds(-price);
    // PayTap reads the payout from the wallet, not the store, so without this the next tap would
    // still pay the old amount.
    wallet.SetTapPayout(payout);
    Store().SetInt(stored_key::kMoneyStandard, payout);
    wallet.SetUpgradeCost(nextCost);
    Store().SetInt(stored_key::kCurUpgradeStandard, nextCost);
  });
}

int PayTap(PlayerService& wallet, int bonus) {
  // The sum stops at the int limit instead of overflowing.
  const int paid = SaturatingAdd(wallet.TapPayout(), bonus);
  wallet.AddDiamonds(paid);
  return paid;
}

std::string OfflineStamp() { return Store().GetString(stored_key::kLastTime); }

void StampNow() { Store().SetString(stored_key::kLastTime, DateTime::UtcNow().ToStoredText()); }

// The award is worked out by the caller from the old stamp, so OfflineStamp has to be read before
// this call replaces it.
void PayOfflineEarnings(PlayerService& wallet, int award) {
  saved_game::InOneCommit([&] {
    wallet.AddDiamonds(award);
    StampNow();
  });
}

}  // namespace dg::tree_progress
