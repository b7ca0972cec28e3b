#pragma once
// The cash-out switch: while it is on the game offers its money side — the PayPal balance,
// the lucky spin, the cash-out screens, the PayPal rewards and the tree's PayPal bar; off,
// it is a game of diamonds only. It is on until the account client applies a login answer
// (account/account_client.h), which turns it off when the answer's "has_not_global_draw" is true.
// One per World, like every service; main thread only.
#include "core/singleton.h"

namespace dg {

class CashOutSwitch final : public Singleton<CashOutSwitch> {
 public:
  // Whether cash-out is on; false while the game is quitting (no service is made then).
  static bool IsOn();
  // Sets the switch: the account client, from each login answer.
  static void Set(bool on);

 private:
  bool on_ = true;
};

}  // namespace dg
