#pragma once
// The fonts texts are drawn with: DejaVu Sans (regular and bold) found through fontconfig,
// Noto Sans Arabic for Arabic letters, and, for characters they lack (CJK in an e-mail
// address), a fallback face that fontconfig picks for the character. Fonts are opened once
// per file, pixel size and outline. The page adds faces downloaded when a text first needs
// them (lazy_faces.h).
#include <SDL_ttf.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/drivers/sdl/lazy_faces.h"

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
  // nullptr while the face that draws it is on its way: the character is left out for now.
  TTF_Font* ForCodePoint(char32_t cp, int pixelSize, bool bold, int outline = 0, bool rightToLeft = false);

  // Faces downloaded when a text first needs them, asked for a character the main face
  // lacks before any other fallback.
  void UseLazyFaces(std::unique_ptr<LazyFaces> faces) { lazy_ = std::move(faces); }
  // Changes when a downloaded face arrives or fails; a text laid out while one of its faces
  // was missing (awaitedLookups() moved during its layout) is laid out again after a change.
  uint64_t generation() const { return lazy_ ? lazy_->generation() : 0; }
  uint64_t awaitedLookups() const { return awaited_; }
  // Once a frame: a face that failed and was needed since is tried again when it is time.
  void RetryDue() {
    if (lazy_) lazy_->RetryDue();
  }

 private:
  TTF_Font* Open(const std::string& file, int pixelSize, int outline, bool fakeBold, bool rightToLeft = false);
  const std::string& FallbackFileFor(char32_t cp);

  std::string regularFile_, boldFile_;
  std::string arabicFile_, arabicBoldFile_;  // Noto Sans Arabic; empty when not installed
  std::map<std::tuple<std::string, int, int, bool, bool>, TTF_Font*> open_;
  std::unordered_map<char32_t, std::string> fallbackByCodePoint_;
  bool fontconfigReady_ = false;
  std::unique_ptr<LazyFaces> lazy_;
  uint64_t awaited_ = 0;
};

// Finds a font file through fontconfig for a pattern such as "DejaVu Sans:bold"; empty when
// none. Used by the library and by tests that want to know which face is in use.
std::string FindFontFile(const std::string& pattern);

}  // namespace dg
