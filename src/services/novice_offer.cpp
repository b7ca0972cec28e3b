/*
 * Runs a one-day offer on two stored texts, a deadline and an order state. StartClock writes the
 * deadline and MarkOrderPlaced the state; the other functions only read them, afresh on each call,
 * so they follow a change at once.
 */
#include "services/novice_offer.h"

#include <string>

#include "platform/host/host.h"
#include "platform/log/log.h"
#include "platform/drivers/store/key_value_store.h"
#include "platform/time/date_time.h"
#include "services/stored_keys.h"

namespace dg::novice_offer {
namespace {

KeyValueStore& Store() { return host().Store(); }

std::string OrderState() { return Store().GetString(stored_key::kNoviceRewardsState); }

bool Settled(const std::string& state) {
  return state == stored_key::kNoviceStateFail || state == stored_key::kNoviceStateSuccess;
}

}  // namespace

bool StartClock() {
  const DateTime now = DateTime::UtcNow();
  std::string deadlineText = Store().GetString(stored_key::kNoviceRewards);
  // Written only while nothing is stored, so later entries into play keep the first deadline and
  // cannot extend the offer. It is set from UTC time, the same clock it is later compared with.
  if (deadlineText.empty()) {
    deadlineText = now.AddDays(1).ToStoredText();
    Store().SetString(stored_key::kNoviceRewards, deadlineText);
  }
  auto deadline = DateTime::ParseStoredText(deadlineText);
  if (!deadline) {
    // Only this code writes it; a damaged text counts as a passed deadline and stays as found.
    log::Warning(std::string("stored \"") + stored_key::kNoviceRewards + "\" is \"" + deadlineText +
                 "\", not a stored date-time: the novice offer is not shown");
    return false;
  }
  return deadline->Seconds() - now.Seconds() > 0;
}

double SecondsLeft() {
  const std::string text = Store().GetString(stored_key::kNoviceRewards);
  auto deadline = DateTime::ParseStoredText(text);
  if (!deadline) {
    log::Warning("novice offer: \"" + std::string(stored_key::kNoviceRewards) + "\" holds no deadline (\"" + text +
                 "\"); the offer counts as over");
    return 0;
  }
  return deadline->Seconds() - DateTime::UtcNow().Seconds();
}

// The state is tested first: once an order exists the deadline is not read, and a damaged one logs
// no warning here.
bool Open() { return OrderState().empty() && SecondsLeft() > 0; }

bool OrderPlaced() {
  const std::string state = OrderState();
  return Settled(state) || state == stored_key::kNoviceStateProcess;
}

bool OrderWaiting() {
  const std::string state = OrderState();
  // Whatever unsettled text is stored counts as waiting, whereas OrderPlaced accepts only the
  // three known states.
  return !state.empty() && !Settled(state);
}

void MarkOrderPlaced() { Store().SetString(stored_key::kNoviceRewardsState, stored_key::kNoviceStateProcess); }

}  // namespace dg::novice_offer
