// The page's fonts: a browser has no fontconfig, so the page ships the faces it draws with
// (from Debian's font packages, with their licences) in its /fonts folder, and the
// fallback for characters DejaVu Sans lacks is the one wide face shipped beside it.
#include <SDL_ttf.h>

#include <sys/stat.h>

#include <string>

#include "platform/log/log.h"
#include "platform/drivers/sdl/font_library.h"

namespace dg {
namespace {

constexpr const char* kFontFolder = "/fonts/";
constexpr const char* kFallbackFile = "/fonts/DroidSansFallbackFull.ttf";

bool Exists(const std::string& file) {
  struct stat st {};
  return stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

// Knows the patterns the game asks for ("DejaVu Sans", "DejaVu Sans:bold") and any other
// family by the shipped file name; empty when the page has no such face.
std::string FindFontFile(const std::string& pattern) {
  std::string family = pattern.substr(0, pattern.find(':'));
  const bool bold = pattern.find(":bold") != std::string::npos;
  std::string stem;
  for (char c : family)
    if (c != ' ') stem.push_back(c);
  std::string file = kFontFolder + stem + (bold ? "-Bold" : "") + ".ttf";
  return Exists(file) ? file : std::string();
}

FontLibrary::FontLibrary() {
  regularFile_ = FindFontFile("DejaVu Sans");
  boldFile_ = FindFontFile("DejaVu Sans:bold");
  arabicFile_ = FindFontFile("Noto Sans Arabic");
  fontconfigReady_ = Exists(kFallbackFile);  // here: whether the fallback face is shipped
  if (regularFile_.empty()) log::Error("fonts: the page ships no DejaVu Sans in /fonts; texts are not drawn");
}

FontLibrary::~FontLibrary() {
  for (auto& [key, font] : open_)
    if (font) TTF_CloseFont(font);
}

const std::string& FontLibrary::FallbackFileFor(char32_t cp) {
  static const std::string kNone;
  static const std::string kFallback = kFallbackFile;
  (void)cp;  // one wide face covers what the page draws
  return fontconfigReady_ ? kFallback : kNone;
}

}  // namespace dg
