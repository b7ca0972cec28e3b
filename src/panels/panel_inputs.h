#pragma once
// What an opener hands to the panel it opens (PanelManager::PushPanel(type, input)): the
// values one screen used to leave on the game service for the next one to find. Each panel
// that takes one derives from PanelWithInput<its input>; a panel opened without one shows
// the default below.
#include <variant>

#include "services/exchange_type.h"

namespace dg {

// The PayPal reward panel (PaypalReward): whether the claim may ask for a rewarded video
// first (it does above 40 dollars). A spin's prize is collected without another video.
struct PaypalRewardOffer {
  bool videoAllowed = false;
};

// The diamond reward panel (DiamondReward): the prize it offers, or 0 to draw one by the
// player's diamonds.
struct DiamondRewardOffer {
  int prize = 0;
};

// The two congratulation panels (CongratulationAutoPanel, CongratulationDoublePanel): how
// many boost charges the lucky spin won.
struct WonBoostCharges {
  int charges = 0;
};

// The redeem confirmation (RedeemConfirmPanel): the card and the amount chosen on the list.
struct RedeemChoice {
  ExchangeType type = ExchangeType::Paypal;
  int value = 0;
};

// One of the above, or none (std::monostate).
using PanelInput = std::variant<std::monostate, PaypalRewardOffer, DiamondRewardOffer, WonBoostCharges, RedeemChoice>;

}  // namespace dg
