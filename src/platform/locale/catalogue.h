#pragma once
// The shown language and its catalogue of the texts players read. English is the source:
// a text is looked up by its English wording (the msgid of assets/locale/<language>.po) and
// shown as it stands when the catalogue has no translation. Sentences keep their numbers as
// placeholders ({0}, {1}, …) filled after the lookup, so a translation may put them where
// its grammar wants; plural forms follow the language's own rule.
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace dg {

struct Language {
  const char* code;     // BCP 47, as the number table and the save name it: "zh-Hans"
  const char* ownName;  // as its readers write it: "Español"
  bool rightToLeft;
};

class Catalogue {
 public:
  // The shipped languages, English first.
  static const std::vector<Language>& Languages();
  // The shipped language that best matches a system or browser name ("es_ES.UTF-8",
  // "zh-CN", "ar-EG", "C"); English when none does.
  static const Language& Match(std::string_view name);
  // Shows texts in `code` from now on, reading its catalogue from `assetsRoot`/locale. An
  // unknown code, or a catalogue that cannot be read, leaves the texts in English (logged).
  static void Use(std::string_view code, const std::string& assetsRoot);
  static const Language& Shown();

  // `english` in the shown language.
  static std::string Text(std::string_view english);
  // The form of `one`/`other` that the shown language uses for `n`.
  static std::string Plural(std::string_view one, std::string_view other, long long n);
};

// The language the system (LC_ALL, LC_MESSAGES, LANG) or the browser (navigator.language)
// is set to, as it names it; empty when none is set.
std::string SystemLanguage();

// `pattern` with each {i} replaced by values[i]; unknown or malformed placeholders stay as
// they are written.
std::string Fill(std::string_view pattern, std::initializer_list<std::string_view> values);

// Short names for the game's code: the English text, marked for the catalogue's extractor.
inline std::string Tr(std::string_view english) { return Catalogue::Text(english); }
// Marks an English text kept in a constant for the extractor; looked up where it is shown.
constexpr const char* N_(const char* english) { return english; }
inline std::string TrN(std::string_view one, std::string_view other, long long n) {
  return Catalogue::Plural(one, other, n);
}

}  // namespace dg
