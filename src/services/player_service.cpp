#include "services/player_service.h"

#include <cstdint>
#include <limits>

#include "platform/host/host.h"
#include "platform/store/key_value_store.h"
#include "services/stored_keys.h"

namespace dg {
namespace {

template <class V, class L>
void Notify(const std::deque<L>& listeners, V value) {
  // Counted at the start: a listener registered meanwhile has already been told.
  for (size_t i = 0, n = listeners.size(); i < n; ++i) listeners[i](value);
}

template <class V, class L>
void Register(std::deque<L>& listeners, L listener, const V& field) {
  if (!listener) return;
  listeners.push_back(std::move(listener));
  Notify(listeners, field);
}

}  // namespace

int SaturatingAdd(int a, int b) {
  int64_t sum = static_cast<int64_t>(a) + static_cast<int64_t>(b);
  if (sum > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (sum < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(sum);
}

void PlayerService::SetPaypalNum(float value) {
  _iPaypalNum = value;
  host().Store().SetFloat(stored_key::kPaypal, _iPaypalNum);
  Notify(PaypalNumHandler, _iPaypalNum);
}

void PlayerService::SetDiamondNum(int value) {
  _iDiamondNum = value;
  host().Store().SetInt(stored_key::kDiamond, _iDiamondNum);
  Notify(DiamondNumHandler, _iDiamondNum);
}

void PlayerService::SetAutoClick(int value) {
  _iAutoClick = value;
  host().Store().SetInt(stored_key::kAutoClick, _iAutoClick);
  Notify(AutoClickHandler, _iAutoClick);
}

void PlayerService::SetDoubleClick(int value) {
  _iDoubleClick = value;
  host().Store().SetInt(stored_key::kDoubleClick, _iDoubleClick);
  Notify(DoubleClickHandler, _iDoubleClick);
}

void PlayerService::LoadBalances() {
  SetPaypalNum(host().Store().GetFloat(stored_key::kPaypal, 0.0f));
  SetDiamondNum(host().Store().GetInt(stored_key::kDiamond, 0));
}

void PlayerService::LoadBoostCounters(int fallback) {
  SetAutoClick(host().Store().GetInt(stored_key::kAutoClick, fallback));
  SetDoubleClick(host().Store().GetInt(stored_key::kDoubleClick, fallback));
}

void PlayerService::ShowValuesAgain() {
  Notify(PaypalNumHandler, _iPaypalNum);
  Notify(DiamondNumHandler, _iDiamondNum);
  Notify(AutoClickHandler, _iAutoClick);
  Notify(DoubleClickHandler, _iDoubleClick);
}

void PlayerService::PaypalNumAddListener(FloatListener listener) {
  Register(PaypalNumHandler, std::move(listener), _iPaypalNum);
}
void PlayerService::DiamondNumAddListener(IntListener listener) {
  Register(DiamondNumHandler, std::move(listener), _iDiamondNum);
}
void PlayerService::AutoClickAddListener(IntListener listener) {
  Register(AutoClickHandler, std::move(listener), _iAutoClick);
}
void PlayerService::DoubleClickAddListener(IntListener listener) {
  Register(DoubleClickHandler, std::move(listener), _iDoubleClick);
}

void PlayerService::AddDiamonds(int delta) { SetDiamondNum(SaturatingAdd(_iDiamondNum, delta)); }

}  // namespace dg
