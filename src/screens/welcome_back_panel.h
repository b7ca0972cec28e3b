#pragma once
// WelcomeBackPanel: on a start that pays offline earnings, tells the player what the tree
// earned while they were away and for how long ("Your tree earned 120 diamonds in 2 h 5 min").
//
// The diamonds are already credited (and stored) when the panel opens, as the main screen
// always did: the panel only tells, so a quit before pressing "Collect" loses nothing and
// no second store key is needed. "BG/Collect" closes it with one press.
#include <string>

#include "panels/base_panel.h"

namespace dg {

class Button;
class Text;

class WelcomeBackPanel final : public BasePanel {
 public:
  static constexpr const char* kContent = "BG/Content";
  static constexpr const char* kCollectButton = "BG/Collect";

  // "Your tree earned 120 diamonds in 2 h 5 min" (one diamond: "1 diamond").
  static std::string Sentence(int diamonds, double secondsAway);
  // Opens the panel through the panel manager with the sentence for `diamonds` earned in
  // `secondsAway`; nothing for no diamonds.
  static void Show(int diamonds, double secondsAway);

  void Awake() override;

 private:
  Text* _txtContent = nullptr;
  Button* _btnCollect = nullptr;
};

}  // namespace dg
