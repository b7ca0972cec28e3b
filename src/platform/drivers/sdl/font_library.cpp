/*
 * Asks fontconfig for font file paths: the fixed faces once, in the constructor, and a fallback
 * for a character when it is first wanted. Only paths are settled here; the faces themselves are
 * opened later through Open and closed by the destructor. An empty path stands for a face that was
 * not found, and the code that chooses a face tests for it.
 */
#include "platform/drivers/sdl/font_library.h"

#include <fontconfig/fontconfig.h>

#include "platform/log/log.h"

namespace dg {
namespace {

// fontconfig stays initialised while any library lives, and is wound down (its caches
// freed) when the last one goes.
int g_libraries = 0;

// Both substitutions must come before the match, as fontconfig requires of a pattern. The pattern
// is modified but stays the caller's to destroy.
std::string MatchFile(FcPattern* pattern) {
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  std::string file;
  if (match) {
    FcChar8* path = nullptr;
    // The path points into the match, so it is copied before the match is destroyed.
    if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path) file = reinterpret_cast<char*>(path);
    FcPatternDestroy(match);
  }
  return file;
}

}  // namespace

std::string FindFontFile(const std::string& pattern) {
  if (!FcInit()) return {};
  FcPattern* p = FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str()));
  if (!p) return {};
  std::string file = MatchFile(p);
  FcPatternDestroy(p);
  return file;
}

FontLibrary::FontLibrary() {
  ++g_libraries;
  fontconfigReady_ = FcInit();
  regularFile_ = FindFontFile("DejaVu Sans");
  boldFile_ = FindFontFile("DejaVu Sans:bold");
  if (regularFile_.empty())
    log::Error("fonts: fontconfig finds no \"DejaVu Sans\" (install fonts-dejavu-core); texts are not drawn");
  else if (regularFile_.find("DejaVuSans") == std::string::npos)
    log::Warning("fonts: \"DejaVu Sans\" is not installed; drawing texts with " + regularFile_);
  if (boldFile_ == regularFile_) boldFile_.clear();  // no bold face: the style makes one
  arabicFile_ = FindFontFile("Noto Sans Arabic");
  arabicBoldFile_ = FindFontFile("Noto Sans Arabic:bold");
  // Fontconfig answers with a near face even when the family is not installed, so the file name
  // decides whether this is the wanted one. Clearing the path sends Arabic letters on to the
  // fallback lookup.
  if (arabicFile_.find("NotoSansArabic") == std::string::npos) {
    log::Warning("fonts: \"Noto Sans Arabic\" is not installed (fonts-noto-core); Arabic is drawn by the fallback");
    arabicFile_.clear();
  }
  if (arabicBoldFile_.find("NotoSansArabic") == std::string::npos || arabicBoldFile_ == arabicFile_)
    arabicBoldFile_.clear();
}

FontLibrary::~FontLibrary() {
  for (auto& [key, font] : open_)
    if (font) TTF_CloseFont(font);
  if (--g_libraries == 0 && fontconfigReady_) FcFini();
}

// An empty answer is remembered as well, so fontconfig is asked once per character. The returned
// reference stays valid as the map grows, because unordered_map does not move its elements.
const std::string& FontLibrary::FallbackFileFor(char32_t cp) {
  auto it = fallbackByCodePoint_.find(cp);
  if (it != fallbackByCodePoint_.end()) return it->second;
  std::string file;
  if (fontconfigReady_) {
    FcPattern* p = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
    FcCharSet* set = FcCharSetCreate();
    FcCharSetAddChar(set, static_cast<FcChar32>(cp));
    FcPatternAddCharSet(p, FC_CHARSET, set);
    file = MatchFile(p);
    // The pattern keeps its own reference to the set, so this one is released separately.
    FcCharSetDestroy(set);
    FcPatternDestroy(p);
  }
  return fallbackByCodePoint_[cp] = file;
}

}  // namespace dg
