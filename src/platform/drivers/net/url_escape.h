#pragma once
// Percent-encoding for URL query values.
#include <optional>
#include <string>
#include <string_view>

namespace dg {

// Percent-encodes every byte except A-Z a-z 0-9 - . _ ~ (uppercase hexadecimal digits), so
// the result can stand as a query key or value whatever the text holds.
std::string UrlEscape(std::string_view text);

// Reverses UrlEscape; '+' reads as a space (form encoding). A '%' not followed by two
// hexadecimal digits makes the text malformed: nullopt.
std::optional<std::string> UrlUnescape(std::string_view text);

}  // namespace dg
