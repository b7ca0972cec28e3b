#pragma once
// The money tree's stored progress: the diamonds a tap pays ("MoneyStandard"), the price of
// the next upgrade ("CurUpgradeStandard"), the PayPal bar's stage ("PaypalIndex") and the
// stamp of the last moment the tree was seen running ("LastTime", for the offline earnings).
// Keys, types and defaults: services/stored_keys.h. What a stored value means and how a
// damaged one is read is the tree's rule (tree/money_game_board.h); this is where it lives.
// Main thread only.
#include <string>

namespace dg {
class PlayerService;
}

namespace dg::tree_progress {

// The stored payout per tap, `fallback` when none is stored.
int StoredPayout(int fallback);
// The stored upgrade price, `fallback` when none is stored.
int StoredCost(int fallback);
// The stored PayPal stage (-1 to 2; whatever a damaged save holds), 0 when none is stored.
int StoredPaypalStage();
// Stores the PayPal stage the bar has reached.
void StorePaypalStage(int stage);

// Takes `price` diamonds from the wallet and stores the new payout and price, as one
// commit: a kill never takes the diamonds without the upgrade, nor gives it for nothing.
// The wallet's working values follow.
void BuyUpgrade(PlayerService& wallet, int price, int payout, int nextCost);

// A tap of the tree pays the payout per tap and `bonus` (the double-earn boost's share)
// into the wallet; returns the diamonds paid.
int PayTap(PlayerService& wallet, int bonus);

// The stored offline stamp's text (a stored date-time, UTC), empty when none is stored.
std::string OfflineStamp();
// Moves the offline stamp to now.
void StampNow();
// Pays `award` diamonds earned while away and moves the stamp to now, as one commit: a
// start that quits before the tree's next stamp must not pay the same time away twice.
void PayOfflineEarnings(PlayerService& wallet, int award);

}  // namespace dg::tree_progress
