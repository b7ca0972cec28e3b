#pragma once
// The lucky spin's stored state: the spins used since the last cool-down ("SpinIndex"), the
// end of the cool-down running now ("SpinCoolingTime", empty when none runs) and the spins
// of each UTC day (under the day, "yyyy/MM/dd"). Keys, types and defaults:
// services/stored_keys.h. Main thread only.
#include <string>

namespace dg::spin_state {

// Spins used since the last cool-down, 0 when none is stored.
int SpinsUsed();
// The stored end of the cool-down (a stored date-time text, UTC); empty when none runs.
std::string CoolDownEnd();
// The cool-down is over (or was unreadable): none is stored.
void EndCoolDown();

// Counts a spin whose video has paid. The spin after `freeSpins` of them starts a cool-down
// of `coolDownSeconds` from now and the count stays at `freeSpins`. Call inside the commit
// that owes the spin's prize. Returns the stored count.
int CountSpin(int freeSpins, double coolDownSeconds);

// Spins whose prize was paid today (UTC), 0 when none is stored.
int SpinsToday();
// Counts one more spin today, read from the store at the moment of the spin: a game left
// running past midnight counts the new day from zero. Call inside the commit that pays the
// spin's prize.
void CountSpinToday();

}  // namespace dg::spin_state
