/*
 * Holds the player's balances in memory and keeps the store and the displays in step with them. A
 * change runs through one setter, which updates the field, stores it and then notifies, so a
 * listener that reads the store finds the new value. Loading uses the same setters, which is how
 * the displays get their first real values. Changes to diamonds by an amount enter through
 * AddDiamonds, which also feeds the earned statistic.
 */
#include "services/player_service.h"

#include <cstdint>
#include <limits>

#include "platform/host/host.h"
#include "platform/drivers/store/key_value_store.h"
#include "services/play_statistics.h"
#include "services/stored_keys.h"

namespace dg {
namespace {

// Walks by index because a listener may register another one during the loop, and push_back on a
// deque invalidates its iterators though not references to its elements.
template <class V, class L>
void Notify(const std::deque<L>& listeners, V value) {
  // Counted at the start: a listener registered meanwhile has already been told.
  for (size_t i = 0, n = listeners.size(); i < n; ++i) listeners[i](value);
}

template <class V, class L>
void Register(std::deque<L>& listeners, L listener, const V& field) {
  // An empty std::function throws when called, so it is never let into the list.
  if (!listener) return;
  listeners.push_back(std::move(listener));
  Notify(listeners, field);
}

}  // namespace

int SaturatingAdd(int a, int b) {
  // Added in 64 bits, where two ints can't overflow: 2147483647 + 1 gives 2147483648, which is
  // then cut back to 2147483647.
  int64_t sum = static_cast<int64_t>(a) + static_cast<int64_t>(b);
  if (sum > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (sum < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(sum);
}

void PlayerService::SetPaypalNum(float value) {
  dollars_ = value;
  host().Store().SetFloat(stored_key::kPaypal, dollars_);
  Notify(dollarsListeners_, dollars_);
}

void PlayerService::SetDiamondNum(int value) {
  diamonds_ = value;
  host().Store().SetInt(stored_key::kDiamond, diamonds_);
  Notify(diamondsListeners_, diamonds_);
}

void PlayerService::SetAutoClick(int value) {
  autoEarnCharges_ = value;
  host().Store().SetInt(stored_key::kAutoClick, autoEarnCharges_);
  Notify(autoEarnListeners_, autoEarnCharges_);
}

// The check keeps the count from going below 0; a charge that is used is stored and shown at once
// through the setter.
bool PlayerService::UseAutoEarnCharge() {
  if (autoEarnCharges_ <= 0) return false;
  SetAutoClick(autoEarnCharges_ - 1);
  return true;
}

bool PlayerService::UseDoubleEarnCharge() {
  if (doubleEarnCharges_ <= 0) return false;
  SetDoubleClick(doubleEarnCharges_ - 1);
  return true;
}

void PlayerService::SetDoubleClick(int value) {
  doubleEarnCharges_ = value;
  host().Store().SetInt(stored_key::kDoubleClick, doubleEarnCharges_);
  Notify(doubleEarnListeners_, doubleEarnCharges_);
}

// Replaces whatever the wallet holds, so rewards paid onto the stored balances must be written
// before this runs. Loaded earlier, the wallet would keep the old balance, and its next change
// would overwrite the payment.
void PlayerService::LoadBalances() {
  SetPaypalNum(host().Store().GetFloat(stored_key::kPaypal, 0.0f));
  SetDiamondNum(host().Store().GetInt(stored_key::kDiamond, 0));
}

// The setters write the value back, so a fallback becomes the stored count and a later load no
// longer uses it.
void PlayerService::LoadBoostCounters(int fallback) {
  SetAutoClick(host().Store().GetInt(stored_key::kAutoClick, fallback));
  SetDoubleClick(host().Store().GetInt(stored_key::kDoubleClick, fallback));
}

void PlayerService::ShowValuesAgain() {
  Notify(dollarsListeners_, dollars_);
  Notify(diamondsListeners_, diamonds_);
  Notify(autoEarnListeners_, autoEarnCharges_);
  Notify(doubleEarnListeners_, doubleEarnCharges_);
}

void PlayerService::PaypalNumAddListener(FloatListener listener) {
  Register(dollarsListeners_, std::move(listener), dollars_);
}
void PlayerService::DiamondNumAddListener(IntListener listener) {
  Register(diamondsListeners_, std::move(listener), diamonds_);
}
void PlayerService::AutoClickAddListener(IntListener listener) {
  Register(autoEarnListeners_, std::move(listener), autoEarnCharges_);
}
void PlayerService::DoubleClickAddListener(IntListener listener) {
  Register(doubleEarnListeners_, std::move(listener), doubleEarnCharges_);
}

// A negative delta lowers only the balance. The count and the balance are separate writes, so a
// caller that needs them in one commit wraps the call in a batch.
void PlayerService::AddDiamonds(int delta) {
  // Earnings come in by an amount; spending does not lower what was earned.
  if (delta > 0) play_statistics::CountDiamondsEarned(delta);
  SetDiamondNum(SaturatingAdd(diamonds_, delta));
}

}  // namespace dg
