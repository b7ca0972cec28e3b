/*
 * Reads the store afresh on every call and keeps nothing in memory, so a changed deadline or state
 * counts from the next call on.
 */
#include "services/novice_offer.h"

#include <string>

#include "platform/host/host.h"
#include "platform/log/log.h"
#include "platform/store/key_value_store.h"
#include "platform/time/date_time.h"
#include "services/stored_keys.h"

namespace dg::novice_offer {

double SecondsLeft() {
  const std::string text = host().Store().GetString(stored_key::kNoviceRewards);
  auto deadline = DateTime::ParseStoredText(text);
  if (!deadline) {
    log::Warning("novice offer: \"" + std::string(stored_key::kNoviceRewards) + "\" holds no deadline (\"" + text +
                 "\"); the offer counts as over");
    return 0;
  }
  return deadline->Seconds() - DateTime::UtcNow().Seconds();
}

// The state is tested first, so once it is set the deadline is neither read nor warned about.
bool Open() { return host().Store().GetString(stored_key::kNoviceRewardsState).empty() && SecondsLeft() > 0; }

}  // namespace dg::novice_offer
