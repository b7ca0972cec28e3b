/*
 * Swaps a text's colours between a remembered pair and a fixed high-contrast pair.
 */
#include "panels/status_contrast.h"

#include "platform/engine/ui/text.h"
#include "services/display_settings.h"

namespace dg {

namespace {
constexpr Color kContrastText{0.06f, 0.06f, 0.06f, 1};
}  // namespace

// Call before the first Show: afterwards the text may already carry the contrast colours.
void StatusContrast::Keep(const Text& text) {
  own_ = text.color;
  ownOutline_ = text.outlineColor;
}

void StatusContrast::Show(Text& text) const {
  const bool high = display_settings::HighContrast();
  text.color = high ? kContrastText : own_;
  text.outlineColor = high ? Color::White() : ownOutline_;
}

}  // namespace dg
