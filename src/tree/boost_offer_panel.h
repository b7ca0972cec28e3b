#pragma once
// The shared base of the two boost offer panels (AutoEarnPanel, ClickDoublePanel), built
// from one template, "Prefabs/Panel/BoostOfferPanel", that each variant's template adds its
// own component to: a card "BG" with the offer button "BG/Button", its count text
// "BG/Button/Text (1)" and the close button "BG/Exit". The offer button asks the money tree
// for the boost's video and closes the panel at once, without waiting for the video; the
// count text follows the boost's stock of free uses from the panel's first showing on. A
// variant only names its boost.
#include <functional>

#include "panels/base_panel.h"

namespace dg {

class Button;
class Text;
class MoneyGameBoard;
class PlayerService;

class BoostOfferPanel : public BasePanel {
 public:
  static constexpr const char* kButton = "BG/Button";
  static constexpr const char* kCount = "BG/Button/Text (1)";
  static constexpr const char* kExit = "BG/Exit";

  // Finds the widgets (logging the ones that are missing) and wires the two buttons.
  void Awake() override;
  // At the first showing: registers the count text with the boost's stock.
  void OnEnable() override;

  Button* _btnExit = nullptr;

 protected:
  // What sets the variants apart: asking the money tree for the boost's video, and
  // registering `listener` on the wallet's stock of the boost.
  virtual void AskForVideo(MoneyGameBoard& board) = 0;
  virtual void AddStockListener(PlayerService& wallet, std::function<void(int)> listener) = 0;

  // The offer button and the count text; each variant gives them its own names.
  Button* offer_ = nullptr;
  Text* count_ = nullptr;

 private:
  bool registered_ = false;
};

namespace boost_offer {

// A wallet listener that writes the counter into `count` while its object lives.
std::function<void(int)> CountText(Text* count);

}  // namespace boost_offer
}  // namespace dg
