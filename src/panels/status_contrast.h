#pragma once
// The colours of a status text (the start-up scene's "Connecting" and its status line): the
// template's own, or with high contrast on (services/display_settings.h) near-black with a
// white halo, which reads on the light hill behind them and on any darker picture alike.
#include "platform/engine/math.h"

namespace dg {

class Text;

class StatusContrast {
 public:
  // Remembers `text`'s own colours, to go back to with high contrast off.
  void Keep(const Text& text);
  // Colours `text` as the stored setting says.
  void Show(Text& text) const;

 private:
  Color own_ = Color::White();
  Color ownOutline_{0, 0, 0, 0};
};

}  // namespace dg
