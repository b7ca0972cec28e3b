/*
 * Fills named placeholders by plain text search, and picks the singular or the plural sentence for
 * a count.
 */
#include "services/placeholders.h"

#include "services/number_format.h"

namespace dg::placeholders {

std::string Fill(std::string_view sentence, std::string_view name, std::string_view value) {
  std::string text(sentence);
  const std::string mark = "{" + std::string(name) + "}";
  if (size_t at = text.find(mark); at != std::string::npos) text.replace(at, mark.size(), value);
  return text;
}

std::string ForCount(std::string_view one, std::string_view many, std::string_view name, long long count) {
  // Exactly 1 takes `one` unfilled, so that sentence carries its own number; 0 and negative counts
  // take `many`.
  if (count == 1) return std::string(one);
  return Fill(many, name, NumberFormat::Shown().Whole(count));
}

}  // namespace dg::placeholders
