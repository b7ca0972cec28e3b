#pragma once
// AutoEarnPanel: the offer of the auto boost, opened by "AutoClick" when no free use is
// left. "BG/Button" asks for a rewarded video whose reward starts the boost (the stock is
// not touched) and closes the panel at once; "BG/Exit" closes it; "BG/Button/Text (1)"
// shows the stock of free auto-boost uses.
#include "tree/boost_offer_panel.h"

namespace dg {

class AutoEarnPanel final : public BoostOfferPanel {
 public:
  Button*& _btnAutoEarn = offer_;
  Text*& _txtAutoEarnCount = count_;

 private:
  void AskForVideo(MoneyGameBoard& board) override;
  void AddStockListener(PlayerService& wallet, std::function<void(int)> listener) override;
};

}  // namespace dg
