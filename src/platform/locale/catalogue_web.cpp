// The page's catalogue: Boost.Locale is not among the libraries the page is built from, so
// the page is shown in English (texts and numbers alike) whatever the browser's language.
#include <emscripten.h>

#include "platform/locale/catalogue.h"
#include "platform/log/log.h"

// clang-format off
EM_JS(void, dg_browser_language, (char* out, int size), {
  stringToUTF8(navigator.language || "", out, size);
});
// clang-format on

namespace dg {

std::string SystemLanguage() {
  char name[64] = {};  // a language tag: "es-ES", "zh-Hans-CN"
  dg_browser_language(name, sizeof name);
  return name;
}

void Catalogue::Use(std::string_view code, const std::string&) {
  if (std::string_view(Match(code).code) != "en") log::Info("languages: the page is shown in English");
}

const Language& Catalogue::Shown() { return Languages().front(); }
std::string Catalogue::Text(std::string_view english) { return std::string(english); }
std::string Catalogue::Plural(std::string_view one, std::string_view other, long long n) {
  return std::string(n == 1 ? one : other);
}

}  // namespace dg
