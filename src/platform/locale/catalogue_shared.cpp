// The language list and the placeholders, the same on both builds.
#include <cctype>

#include "platform/locale/catalogue.h"

namespace dg {

const std::vector<Language>& Catalogue::Languages() {
  static const std::vector<Language> kLanguages = {
      {"en", "English", false},
      {"es", "Español", false},
      {"zh-Hans", "简体中文", false},
      {"ar", "العربية", true},
  };
  return kLanguages;
}

const Language& Catalogue::Match(std::string_view name) {
  std::string lower;
  // Drops the encoding or modifier and unifies case and separator: "es_ES.UTF-8" becomes "es-es",
  // whose primary part "es" then matches.
  for (char c : name.substr(0, name.find_first_of(".@")))
    lower.push_back(c == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  const std::string primary = lower.substr(0, lower.find('-'));
  for (const Language& l : Languages()) {
    std::string code = l.code;
    for (char& c : code) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (code == lower || code == primary) return l;
    // Chinese in any region or script reads the Simplified texts rather than English.
    if (primary == "zh" && code.starts_with("zh-")) return l;
  }
  // "C" or "fr-FR" matches no entry, so the list's first one, English, is the answer.
  return Languages().front();
}

std::string Fill(std::string_view pattern, std::initializer_list<std::string_view> values) {
  std::string out;
  size_t i = 0;
  while (i < pattern.size()) {
    size_t close = pattern.find('}', i);
    if (pattern[i] == '{' && close != std::string_view::npos && close > i + 1) {
      std::string_view index = pattern.substr(i + 1, close - i - 1);
      // At most two digits keep the index at 99 or below. After a non-digit n is meaningless, but
      // `digits` is false by then and n goes unread.
      bool digits = index.size() <= 2;
      size_t n = 0;
      for (char c : index) {
        digits = digits && std::isdigit(static_cast<unsigned char>(c));
        n = n * 10 + static_cast<size_t>(c - '0');
      }
      if (digits && n < values.size()) {
        out += *(values.begin() + n);
        // The inserted value is not scanned again, so a "{1}" inside it stays as text.
        i = close + 1;
        continue;
      }
    }
    // Only one character is copied, so a brace that opens no placeholder does not hide the next
    // one: "{{0}" with "x" gives "{x".
    out.push_back(pattern[i++]);
  }
  return out;
}

}  // namespace dg
