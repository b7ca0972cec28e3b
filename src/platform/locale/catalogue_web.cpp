// The page's catalogue: Boost.Locale is not among the libraries the page is built from, so
// the page shows the English source texts in every language it is set to.
#include <emscripten.h>

#include <cstdlib>

#include "platform/locale/catalogue.h"
#include "platform/log/log.h"

namespace dg {
namespace {
const Language*& Current() {
  static const Language* shown = &Catalogue::Languages().front();
  return shown;
}
// clang-format off
EM_JS(char*, dg_browser_language, (), {
  return stringToNewUTF8(navigator.language || "");
});
// clang-format on

}  // namespace

std::string SystemLanguage() {
  char* name = dg_browser_language();
  std::string language = name ? name : "";
  std::free(name);
  return language;
}

void Catalogue::Use(std::string_view code, const std::string&) {
  const Language& language = Match(code);
  Current() = &language;
  if (std::string_view(language.code) != "en") log::Info("languages: the page shows its texts in English");
}

const Language& Catalogue::Shown() { return *Current(); }
std::string Catalogue::Text(std::string_view english) { return std::string(english); }
std::string Catalogue::Plural(std::string_view one, std::string_view other, long long n) {
  return std::string(n == 1 ? one : other);
}

}  // namespace dg
