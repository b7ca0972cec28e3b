#pragma once
// The new player's one-time 1000-dollar withdrawal offer: open from the first entry into
// play until the deadline stored under "NoviceRewards", as long as no novice order has
// been made ("NoviceRewardsState" empty). The deadline itself is written by the play state.
// Main thread only.

namespace dg::novice_offer {

// Seconds from now to the stored deadline; 0 (logged) when none is stored or readable.
double SecondsLeft();
// No novice order yet and time left on the offer: cash-out starts with the offer.
bool Open();

}  // namespace dg::novice_offer
