#pragma once
// The new player's one-time 1000-dollar withdrawal offer: open from the first entry into
// play until the deadline stored under "NoviceRewards", as long as no novice order has
// been made ("NoviceRewardsState" empty). The clock starts at the first entry into play.
// The order's state moves from empty to "process" when it is placed, then to "success" or
// "fail" when the server settles it (withdrawal_records.cpp). Main thread only.

namespace dg::novice_offer {

// Starts the offer's one day at the first entry into play (stores the deadline then) and
// tells whether time is left on it. A damaged deadline is logged, kept as found, and counts
// as passed.
bool StartClock();

// Seconds from now to the stored deadline; 0 (logged) when none is stored or readable.
double SecondsLeft();
// No novice order yet and time left on the offer: cash-out starts with the offer.
bool Open();

// A novice order was placed, whatever became of it: the offer is not shown again.
bool OrderPlaced();
// A novice order is stored and not settled yet: the withdrawal list shows its row.
bool OrderWaiting();
// Stores the novice order as placed ("process"); call in the commit that records it.
void MarkOrderPlaced();

}  // namespace dg::novice_offer
