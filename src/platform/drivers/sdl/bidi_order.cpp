/*
 * Decodes a line's pieces into one text, has FriBidi give each character an embedding level, and
 * reduces those to one level per piece, by which the piece indices are permuted. The two character
 * tests answer from FriBidi's class of the single character, without looking at its neighbours.
 * Nothing is kept between calls.
 */
#include "platform/drivers/sdl/bidi_order.h"

#include <fribidi.h>

#include <algorithm>

#include "platform/drivers/sdl/utf8.h"

namespace dg::bidi {

bool IsRightToLeft(char32_t cp) {
  FriBidiCharType type = fribidi_get_bidi_type(static_cast<FriBidiChar>(cp));
  return type == FRIBIDI_TYPE_RTL || type == FRIBIDI_TYPE_AL;
}

// Comma, plus and percent belong to weak classes in FriBidi, not neutral ones, so those classes
// are added here; digits stay out.
bool IsNeutral(char32_t cp) {
  FriBidiCharType type = fribidi_get_bidi_type(static_cast<FriBidiChar>(cp));
  return FRIBIDI_IS_NEUTRAL(type) || type == FRIBIDI_TYPE_CS || type == FRIBIDI_TYPE_ES || type == FRIBIDI_TYPE_ET;
}

std::vector<size_t> VisualOrder(const std::vector<std::string>& pieces) {
  std::vector<size_t> order(pieces.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::vector<FriBidiChar> text;
  std::vector<size_t> start;  // each piece's first character
  std::vector<size_t> firstInked;
  for (const std::string& piece : pieces) {
    start.push_back(text.size());
    size_t inked = std::string::npos;
    for (size_t i = 0; i < piece.size();) {
      char32_t cp = utf8::Next(piece, i);
      // A piece takes its level from its first character that is not a space, since a leading
      // space can have another level than the word after it.
      if (inked == std::string::npos && cp != ' ') inked = text.size();
      text.push_back(static_cast<FriBidiChar>(cp));
    }
    firstInked.push_back(inked == std::string::npos ? start.back() : inked);
  }
  if (text.empty()) return order;
  std::vector<FriBidiCharType> types(text.size());
  std::vector<FriBidiBracketType> brackets(text.size());
  std::vector<FriBidiLevel> levels(text.size());
  const auto n = static_cast<FriBidiStrIndex>(text.size());
  fribidi_get_bidi_types(text.data(), n, types.data());
  fribidi_get_bracket_types(text.data(), n, types.data(), brackets.data());
  FriBidiParType direction = FRIBIDI_PAR_ON;
  if (!fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &direction, levels.data())) return order;
  std::vector<int> level(pieces.size());
  // With no odd level, lowestOdd stays above highest and nothing is reversed.
  int highest = 0, lowestOdd = 1 << 20;
  for (size_t i = 0; i < pieces.size(); ++i) {
    // An empty last piece starts past the end of the text, hence the bound; it gets level 0.
    level[i] = firstInked[i] < levels.size() ? levels[firstInked[i]] : 0;
    highest = std::max(highest, level[i]);
    if (level[i] % 2 == 1) lowestOdd = std::min(lowestOdd, level[i]);
  }
  // L2: from the highest level down to the lowest odd one, every run of pieces at that
  // level or above is reversed.
  for (int at = highest; at >= lowestOdd && at >= 1; --at) {
    size_t i = 0;
    while (i < order.size()) {
      // Levels are read through order, which earlier passes have changed. Levels 1, 2, 2 give 0,
      // 2, 1 after pass 2 and 1, 2, 0 after pass 1, so the two inner pieces still read from the
      // left.
      if (level[order[i]] < at) {
        ++i;
        continue;
      }
      size_t j = i;
      while (j < order.size() && level[order[j]] >= at) ++j;
      std::reverse(order.begin() + static_cast<long>(i), order.begin() + static_cast<long>(j));
      i = j;
    }
  }
  return order;
}

}  // namespace dg::bidi
