#pragma once
// PlayerService: the player's wallet — the PayPal balance (dollars), diamonds and the two
// boost counters of the money tree — plus working values of the level, the tree and the time played.
//
// Each of the four stored values is a property whose setter stores the value at once and
// then calls every registered listener, in registration order, with the value now held
// (setting the current value again still stores and notifies: screens use it to refresh).
// Registering a listener calls every listener, the new one last, with the current value.
// Listeners are never removed. The wallet loads nothing by itself: the main screen and
// the money tree ask it to load the stored values (through the setters) when they start.
//
// The wallet does no checks: callers that spend check the balance first.
#include <deque>
#include <functional>
#include <string>

#include "core/singleton.h"
#include "services/balance_format.h"

namespace dg {

class PlayerService final : public Singleton<PlayerService> {
 public:
  using FloatListener = std::function<void(float)>;
  using IntListener = std::function<void(int)>;

  // PayPal balance in dollars; stored under "paypal".
  float PaypalNum() const { return dollars_; }
  void SetPaypalNum(float value);
  // Diamond balance; stored under "diamond".
  int DiamondNum() const { return diamonds_; }
  void SetDiamondNum(int value);
  // Auto-earn charges left; stored under "AutoClick".
  int AutoClick() const { return autoEarnCharges_; }
  void SetAutoClick(int value);
  // Double-earn charges left; stored under "DoubleClick".
  int DoubleClick() const { return doubleEarnCharges_; }
  void SetDoubleClick(int value);

  // Set from the save: the balances (0 when none is stored), the boost counters
  // (`fallback` when none is stored).
  void LoadBalances();
  void LoadBoostCounters(int fallback);

  // Tells every listener the values again, unchanged (their displays are written anew,
  // as after a change of the shown language).
  void ShowValuesAgain();
  void PaypalNumAddListener(FloatListener listener);
  void DiamondNumAddListener(IntListener listener);
  void AutoClickAddListener(IntListener listener);
  void DoubleClickAddListener(IntListener listener);

  // DiamondNum + delta through SetDiamondNum, saturating at the ends of the 32-bit range
  // instead of overflowing. Every game-side change by an amount goes through here.
  void AddDiamonds(int delta);

  // One charge of the auto-earn (double-earn) boost is used: false, and nothing changes,
  // when none is left.
  bool UseAutoEarnCharge();
  bool UseDoubleEarnCharge();

  // Diamonds picked up on the board in the current level (already in DiamondNum). Not
  // stored here: the picked cells are (services/owed_rewards.h).
  int PickedLevelDiamonds() const { return pickedLevelDiamonds_; }
  void SetPickedLevelDiamonds(int diamonds) { pickedLevelDiamonds_ = diamonds; }
  // Diamonds paid per tap of the money tree (stored by tree_progress under "MoneyStandard").
  int TapPayout() const { return tapPayout_; }
  void SetTapPayout(int diamonds) { tapPayout_ = diamonds; }
  // Diamond price of the next tree upgrade (stored by tree_progress under "CurUpgradeStandard").
  int UpgradeCost() const { return upgradeCost_; }
  void SetUpgradeCost(int diamonds) { upgradeCost_ = diamonds; }
  // Seconds played since the time played was last stored (services/play_statistics.h).
  double UnstoredPlaySeconds() const { return unstoredPlaySeconds_; }
  void AddUnstoredPlaySeconds(double seconds) { unstoredPlaySeconds_ += seconds; }
  // The time played was stored: nothing is left unstored.
  void ForgetUnstoredPlaySeconds() { unstoredPlaySeconds_ = 0; }

 private:
  float dollars_ = 0.0f;
  int diamonds_ = 0;
  int autoEarnCharges_ = 0;
  int doubleEarnCharges_ = 0;
  int pickedLevelDiamonds_ = 0;
  int tapPayout_ = 0;
  int upgradeCost_ = 0;
  double unstoredPlaySeconds_ = 0;
  // Deques: a listener that registers another listener leaves the running one in place.
  std::deque<FloatListener> dollarsListeners_;
  std::deque<IntListener> diamondsListeners_;
  std::deque<IntListener> autoEarnListeners_;
  std::deque<IntListener> doubleEarnListeners_;
};

// a + b clamped to the 32-bit range.
int SaturatingAdd(int a, int b);

}  // namespace dg
