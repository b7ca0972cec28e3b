#pragma once
// The fonts texts are drawn with: DejaVu Sans (regular and bold) found through fontconfig,
// Noto Sans Arabic for Arabic letters, and, for characters they lack (CJK), a fallback
// face that fontconfig picks for the character. Fonts are opened once per file, pixel size and outline.
#include <SDL_ttf.h>

#include <map>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace dg {

class FontLibrary {
 public:
  FontLibrary();
  ~FontLibrary();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  // False when no usable font file was found (texts are then not drawn).
  bool ok() const { return !regularFile_.empty(); }
  // The main face at `pixelSize`; `outline` > 0 gives the outlined variant.
  TTF_Font* Main(int pixelSize, bool bold, int outline = 0);
  // The face that draws code point `cp` at this size: the main face when it has the glyph,
  // else a fallback that has it, else the main face (which draws its missing-glyph box).
  // Arabic letters always come from the Arabic face, so that a word's letters join within
  // one face. `rightToLeft`: the face shapes its strings from the right (Arabic script).
  TTF_Font* ForCodePoint(char32_t cp, int pixelSize, bool bold, int outline = 0, bool rightToLeft = false);

 private:
  TTF_Font* Open(const std::string& file, int pixelSize, int outline, bool fakeBold, bool rightToLeft = false);
  const std::string& FallbackFileFor(char32_t cp);

  std::string regularFile_, boldFile_;
  std::string arabicFile_, arabicBoldFile_;  // Noto Sans Arabic; empty when not installed
  std::map<std::tuple<std::string, int, int, bool, bool>, TTF_Font*> open_;
  std::unordered_map<char32_t, std::string> fallbackByCodePoint_;
  bool fontconfigReady_ = false;
};

// Finds a font file through fontconfig for a pattern such as "DejaVu Sans:bold"; empty when
// none. Used by the library and by tests that want to know which face is in use.
std::string FindFontFile(const std::string& pattern);

}  // namespace dg
