#pragma once
// The lucky spin's eight prizes, by segment id (clockwise from the pointer):
//   0 PayPal money · 1 1000 diamonds · 2 2000 · 3 5000 · 4 1000 · 5 one double-earn use ·
//   6 one auto-earn use · 7 three double-earn uses
// A money prize is a reward panel (the PayPal one collected without a video, the diamond one
// at its fixed offer); a boost prize is paid as uses at once.
#include <optional>

namespace dg {

struct SpinPrize {
  enum class Kind { PaypalPanel, DiamondPanel, DoubleClickUses, AutoClickUses };
  Kind kind = Kind::PaypalPanel;
  int amount = 0;  // the diamond panel's offer, or the boost uses

  static constexpr int kSegments = 8;
  // The prize of segment `id`; nullopt outside 0-7.
  static std::optional<SpinPrize> ForId(int id);
};

}  // namespace dg
