/*
 * Translates the game's texts through Boost.Locale, keyed by their English wording. One
 * process-wide record holds the shown language, its locale and whether that locale carries
 * messages. Use fills a fresh record and puts it in place whole; the lookups only read it, so
 * until the first Use, and after one that finds no catalogue, they hand the English back.
 */
#include "platform/locale/catalogue.h"

#include <boost/locale/generator.hpp>
#include <boost/locale/message.hpp>

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <locale>

#include "platform/log/log.h"

namespace dg {
namespace {

// The catalogue's name: assets/locale/<folder>/LC_MESSAGES/game.mo.
constexpr const char* kDomain = "game";

struct ShownLanguage {
  const Language* language = &Catalogue::Languages().front();
  std::locale locale;
  bool hasCatalogue = false;
};

ShownLanguage& Current() {
  static ShownLanguage shown;
  return shown;
}

// The POSIX name Boost.Locale looks the catalogue folder up by.
std::string PosixName(std::string_view code) {
  // Of the listed codes only this one differs from its folder: zh-Hans reads locale/zh_CN, while
  // es reads locale/es.
  if (code == "zh-Hans") return "zh_CN";
  return std::string(code);
}

}  // namespace

std::string SystemLanguage() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (const char* value = std::getenv(name); value && *value) return value;
  return {};
}

void Catalogue::Use(std::string_view code, const std::string& assetsRoot) {
  const Language& language = Match(code);
  ShownLanguage shown;
  // Set before the catalogue is read, so Shown names the matched language even when its texts stay
  // in English.
  shown.language = &language;
  // English has a catalogue too: the status keys read as plain words there.
  {
    const std::string folder = PosixName(language.code);
    const std::string file = assetsRoot + "/locale/" + folder + "/LC_MESSAGES/" + kDomain + ".mo";
    if (!std::filesystem::exists(file)) {
      log::Error("languages: no catalogue at " + file + "; texts stay in English");
    } else {
      try {
        boost::locale::generator generator;
        generator.add_messages_path(assetsRoot + "/locale");
        generator.add_messages_domain(kDomain);
        shown.locale = generator(folder + ".UTF-8");
        // The generator can return a locale without messages; the facet tells whether there is
        // anything to look up.
        shown.hasCatalogue = std::has_facet<boost::locale::message_format<char>>(shown.locale);
      } catch (const std::exception& e) {
        log::Error(std::string("languages: the catalogue ") + file + " cannot be read (" + e.what() +
                   "); texts stay in English");
      }
    }
  }
  Current() = std::move(shown);
  log::Info(std::string("languages: texts are shown in ") + language.code);
}

const Language& Catalogue::Shown() { return *Current().language; }

std::string Catalogue::Text(std::string_view english) {
  const ShownLanguage& shown = Current();
  // The empty msgid of a gettext catalogue holds its header, so an empty text must not be looked
  // up.
  if (!shown.hasCatalogue || english.empty()) return std::string(english);
  return boost::locale::translate(std::string(english)).str(shown.locale);
}

std::string Catalogue::Plural(std::string_view one, std::string_view other, long long n) {
  const ShownLanguage& shown = Current();
  // The English rule: 1 takes `one`, while 0 and 2 take `other`.
  if (!shown.hasCatalogue) return std::string(n == 1 ? one : other);
  return boost::locale::translate(std::string(one), std::string(other), n).str(shown.locale);
}

}  // namespace dg
