#pragma once
// ClickDoublePanel: the offer of the double boost, opened by "ClickDouble" when no free use is
// left. "BG/Button" asks for a rewarded video whose reward starts the boost (the stock is
// not touched) and closes the panel at once; "BG/Exit" closes it; "BG/Button/Text (1)"
// shows the stock of free double-boost uses.
#include "tree/boost_offer_panel.h"

namespace dg {

class ClickDoublePanel final : public BoostOfferPanel {
 public:
  Button*& _btnClickDouble = offer_;
  Text*& _txtDoubleClickCount = count_;

 private:
  void AskForVideo(MoneyGameBoard& board) override;
  void AddStockListener(PlayerService& wallet, std::function<void(int)> listener) override;
};

}  // namespace dg
