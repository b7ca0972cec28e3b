/*
 * Maps a wheel segment's id to its prize through a fixed table, with no state.
 */
#include "services/spin_prize.h"

namespace dg {

std::optional<SpinPrize> SpinPrize::ForId(int id) {
  using K = Kind;
  // Ids 1 and 4 give the same prize, so an id cannot be recovered from a prize; callers must keep
  // the id itself.
  switch (id) {
    case 0: return SpinPrize{K::PaypalPanel, 0};
    case 1: return SpinPrize{K::DiamondPanel, 1000};
    case 2: return SpinPrize{K::DiamondPanel, 2000};
    case 3: return SpinPrize{K::DiamondPanel, 5000};
    case 4: return SpinPrize{K::DiamondPanel, 1000};
    case 5: return SpinPrize{K::DoubleClickUses, 1};
    case 6: return SpinPrize{K::AutoClickUses, 1};
    case 7: return SpinPrize{K::DoubleClickUses, 3};
    default: return std::nullopt;
  }
}

}  // namespace dg
