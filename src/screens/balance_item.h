#pragma once
// BalanceItem: one row of the withdrawal history ("Prefabs/BalanceItem"): when the
// withdrawal was asked for, what it pays ("Paypal 100") and its state, coloured by state.
#include <string>

#include "platform/engine/component.h"

namespace dg {

class Text;

class BalanceItem final : public Component {
 public:
  // Fills the three texts "Time", "Gift" and "Status".
  void Show(const std::string& time, const std::string& gift, const std::string& status);

  Text* _txtTime = nullptr;
  Text* _txtGift = nullptr;
  Text* _txtStatus = nullptr;

  // Finds the three texts.
  void Awake() override;

 private:
  void FindTexts();
};

}  // namespace dg
