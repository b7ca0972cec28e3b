// The page's order: FriBidi is not among the libraries the page is built from, and the page
// shows no right-to-left language (its font engine is built without HarfBuzz, so Arabic
// could not be joined); every line keeps its reading order there.
#include "platform/drivers/sdl/bidi_order.h"

namespace dg::bidi {

bool IsRightToLeft(char32_t cp) { return (cp >= 0x0590 && cp <= 0x08FF) || (cp >= 0xFB1D && cp <= 0xFEFC); }
bool IsNeutral(char32_t cp) { return cp == ' ' || (cp >= 0x21 && cp <= 0x2F) || (cp >= 0x3A && cp <= 0x40); }

std::vector<size_t> VisualOrder(const std::vector<std::string>& pieces) {
  std::vector<size_t> order(pieces.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  return order;
}

}  // namespace dg::bidi
