#pragma once
// Player-visible sentences are written whole, with named placeholders ("Level {level}
// complete"), so that a translation can move the value; these fill them in.
#include <string>
#include <string_view>

namespace dg::placeholders {

// `sentence` with "{name}" replaced by `value` (the first one; the sentence as it is when it
// has none).
std::string Fill(std::string_view sentence, std::string_view name, std::string_view value);

// `one` when `count` is 1, else `many` with "{name}" replaced by the count in the shown
// number format ("1 day", "3 days").
std::string ForCount(std::string_view one, std::string_view many, std::string_view name, long long count);

}  // namespace dg::placeholders
