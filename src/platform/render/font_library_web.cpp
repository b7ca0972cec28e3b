// The page's fonts: a browser has no fontconfig, so the page ships the faces it draws with
// (from Debian's font packages, with their licences) in its /fonts folder, and the
// fallback for characters DejaVu Sans lacks is the one wide face shipped beside it.
#include <SDL_ttf.h>

#include <sys/stat.h>

#include <string>

#include "platform/log/log.h"
#include "platform/render/font_library.h"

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
  fontconfigReady_ = Exists(kFallbackFile);  // here: whether the fallback face is shipped
  if (regularFile_.empty()) log::Error("fonts: the page ships no DejaVu Sans in /fonts; texts are not drawn");
}

FontLibrary::~FontLibrary() {
  for (auto& [key, font] : open_)
    if (font) TTF_CloseFont(font);
}

TTF_Font* FontLibrary::Open(const std::string& file, int pixelSize, int outline, bool fakeBold) {
  auto key = std::make_tuple(file, pixelSize, outline, fakeBold);
  if (auto it = open_.find(key); it != open_.end()) return it->second;
  TTF_Font* font = TTF_OpenFont(file.c_str(), pixelSize);
  if (!font) {
    log::Error("fonts: cannot open " + file + ": " + TTF_GetError());
  } else {
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    if (outline > 0) TTF_SetFontOutline(font, outline);
    if (fakeBold) TTF_SetFontStyle(font, TTF_STYLE_BOLD);
  }
  open_[key] = font;
  return font;
}

TTF_Font* FontLibrary::Main(int pixelSize, bool bold, int outline) {
  if (!ok()) return nullptr;
  if (bold && !boldFile_.empty()) return Open(boldFile_, pixelSize, outline, false);
  return Open(regularFile_, pixelSize, outline, bold);
}

const std::string& FontLibrary::FallbackFileFor(char32_t cp) {
  static const std::string kNone;
  static const std::string kFallback = kFallbackFile;
  (void)cp;  // one wide face covers what the page draws
  return fontconfigReady_ ? kFallback : kNone;
}

TTF_Font* FontLibrary::ForCodePoint(char32_t cp, int pixelSize, bool bold, int outline) {
  TTF_Font* main = Main(pixelSize, bold, outline);
  if (!main || cp < 0x80 || TTF_GlyphIsProvided32(main, static_cast<Uint32>(cp))) return main;
  const std::string& file = FallbackFileFor(cp);
  if (file.empty()) return main;
  TTF_Font* fallback = Open(file, pixelSize, outline, bold);
  if (fallback && TTF_GlyphIsProvided32(fallback, static_cast<Uint32>(cp))) return fallback;
  return main;
}

}  // namespace dg
