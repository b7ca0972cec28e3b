#pragma once
// The order in which a line's pieces stand on screen. A line is laid out in reading order
// (the order of the text); a right-to-left script (Arabic) reads from the right, and the
// numbers and Latin words inside it keep reading from the left. FriBidi gives each
// character its embedding level by the Unicode bidirectional algorithm; the pieces are
// then reordered as its rule L2 says. Each piece is drawn in one direction (the font
// engine shapes and places the glyphs of a right-to-left piece from the right).
#include <string>
#include <vector>

namespace dg::bidi {

// Whether `cp` is a letter of a right-to-left script (bidi class R or AL).
bool IsRightToLeft(char32_t cp);
// Whether `cp` has no direction of its own (spaces, punctuation): it joins its neighbours'.
bool IsNeutral(char32_t cp);
// The order on screen (left to right) of `pieces`, given in reading order; the paragraph's
// direction comes from its first strong letter.
std::vector<size_t> VisualOrder(const std::vector<std::string>& pieces);

}  // namespace dg::bidi
