#pragma once
// InterstitialAdCountDown: the one way the game shows an interstitial. Each time its object
// becomes active it counts 3, 2, 1, 0 in its text, one second each, then hides its own
// object and asks the ad service for an interstitial (which, with none ready, only loads
// one). Hiding the object stops the count; showing it again starts over from 3. Which
// object carries it, and what shows it, is the scene's business.
#include <cstdint>

#include "platform/engine/component.h"

namespace dg {

class Text;

class InterstitialAdCountDown final : public Component {
 public:
  static constexpr int32_t kStart = 3;

  // The text that shows the remaining count (set up with the template).
  Text* ConutDown = nullptr;

  void Deserialize(const ComponentData& data) override;
  // Starts the count.
  void OnEnable() override;

  int32_t count() const { return count_; }

 private:
  Routine CountDown();

  int32_t count_ = kStart;
};

}  // namespace dg
