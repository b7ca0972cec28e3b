// The faces' opening and choice, the same on both builds; where the font files are found
// is font_library.cpp (fontconfig) or font_library_web.cpp (the page's own fonts).
#include "platform/log/log.h"
#include "platform/drivers/sdl/font_library.h"

namespace dg {

namespace {

bool IsArabicLetter(char32_t cp) {
  return (cp >= 0x0600 && cp <= 0x06FF) || (cp >= 0x0750 && cp <= 0x077F) || (cp >= 0x08A0 && cp <= 0x08FF) ||
         (cp >= 0xFB50 && cp <= 0xFDFF) || (cp >= 0xFE70 && cp <= 0xFEFF);
}

}  // namespace

// The key holds every setting applied to a face after opening, so requests that differ in outline,
// style or direction never share a TTF_Font. The library owns the faces and closes them in its
// destructor; callers must not.
TTF_Font* FontLibrary::Open(const std::string& file, int pixelSize, int outline, bool fakeBold, bool rightToLeft) {
  auto key = std::make_tuple(file, pixelSize, outline, fakeBold, rightToLeft);
  if (auto it = open_.find(key); it != open_.end()) return it->second;
  TTF_Font* font = TTF_OpenFont(file.c_str(), pixelSize);
  if (!font) {
    log::Error("fonts: cannot open " + file + ": " + TTF_GetError());
  } else {
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    if (outline > 0) TTF_SetFontOutline(font, outline);
    if (fakeBold) TTF_SetFontStyle(font, TTF_STYLE_BOLD);
    if (rightToLeft) {
      TTF_SetFontDirection(font, TTF_DIRECTION_RTL);
      TTF_SetFontScriptName(font, "Arab");
    }
  }
  // A failed open is stored as null too, so it is logged once and not tried again for this key.
  open_[key] = font;
  return font;
}

TTF_Font* FontLibrary::Main(int pixelSize, bool bold, int outline) {
  if (!ok()) return nullptr;
  if (bold && !boldFile_.empty()) return Open(boldFile_, pixelSize, outline, false);
  // Without a bold file, the regular one is opened and given the bold style.
  return Open(regularFile_, pixelSize, outline, bold);
}

TTF_Font* FontLibrary::ForCodePoint(char32_t cp, int pixelSize, bool bold, int outline, bool rightToLeft) {
  if (rightToLeft && !arabicFile_.empty()) {
    const bool ownBold = bold && !arabicBoldFile_.empty();
    return Open(ownBold ? arabicBoldFile_ : arabicFile_, pixelSize, outline, bold && !ownBold, true);
  }
  TTF_Font* main = Main(pixelSize, bold, outline);
  // An Arabic letter asked for without rightToLeft gets the same file under another key, so the
  // face set to shape from the right is left untouched.
  if (main && IsArabicLetter(cp) && !arabicFile_.empty()) {
    const bool ownBold = bold && !arabicBoldFile_.empty();
    return Open(ownBold ? arabicBoldFile_ : arabicFile_, pixelSize, outline, bold && !ownBold);
  }
  // ASCII is taken to be in the main face and skips the glyph lookup.
  if (!main || cp < 0x80 || TTF_GlyphIsProvided32(main, static_cast<Uint32>(cp))) return main;
  if (lazy_) {
    LazyFaces::Lookup lazy = lazy_->For(cp);
    // Counted for a listed face with no file whether or not it is pending, so a text drawn with
    // the main face's box meanwhile can also be laid out again.
    if (lazy.listed && lazy.file.empty()) ++awaited_;
    if (lazy.pending) return nullptr;
    if (!lazy.file.empty()) {
      TTF_Font* face = Open(lazy.file, pixelSize, outline, bold);
      if (face && TTF_GlyphIsProvided32(face, static_cast<Uint32>(cp))) return face;
    }
    if (lazy.listed) return main;  // the listed face is the one that draws it, or none does
  }
  const std::string& file = FallbackFileFor(cp);
  // Opening a main file again would only find the same glyph missing.
  if (file.empty() || file == regularFile_ || file == boldFile_) return main;
  TTF_Font* fallback = Open(file, pixelSize, outline, bold);
  // Fontconfig returns its closest match, which may still lack the character.
  if (fallback && TTF_GlyphIsProvided32(fallback, static_cast<Uint32>(cp))) return fallback;
  return main;
}

}  // namespace dg
