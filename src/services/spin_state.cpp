/*
 * Keeps the lucky spin's count and cool-down end directly in the store, with no copy in memory, so
 * each call sees the latest stored values.
 */
#include "services/spin_state.h"

#include "platform/host/host.h"
#include "platform/log/log.h"
#include "platform/drivers/store/key_value_store.h"
#include "platform/time/date_time.h"
#include "services/stored_keys.h"

namespace dg::spin_state {
namespace {

KeyValueStore& Store() { return host().Store(); }

}  // namespace

int SpinsUsed() { return Store().GetInt(stored_key::kSpinIndex); }

std::string CoolDownEnd() { return Store().GetString(stored_key::kSpinCoolingTime); }

// Clears only the end time; the spin count stays.
void EndCoolDown() { Store().SetString(stored_key::kSpinCoolingTime, ""); }

int CountSpin(int freeSpins, double coolDownSeconds) {
  int n = SpinsUsed() + 1;
  log::Info("lucky spin: spin " + std::to_string(n) + " since the last cool-down");
  // With freeSpins 3, a stored 2 becomes 3 and no cool-down starts; a stored 3 becomes 4, which
  // stores an end time and puts the count back to 3.
  if (n >= freeSpins + 1) {
    const std::string end = DateTime::UtcNow().AddSeconds(coolDownSeconds).ToStoredText();
    Store().SetString(stored_key::kSpinCoolingTime, end);
    log::Info("lucky spin: cool-down until " + end);
    n = freeSpins;
  }
  Store().SetInt(stored_key::kSpinIndex, n);
  return n;
}

}  // namespace dg::spin_state
