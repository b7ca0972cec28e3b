#pragma once
// Reading UTF-8 one code point at a time (invalid bytes read as U+FFFD, one byte each).
#include <cstddef>
#include <string_view>

namespace dg::utf8 {

// Decodes the code point starting at s[i] and moves i past it.
char32_t Next(std::string_view s, size_t& i);

}  // namespace dg::utf8
