// The page's fonts: a browser has no fontconfig, so the page ships the Latin faces it draws
// with (from Debian's font packages, with their licences) in its /fonts folder. The wider
// faces (CJK, and each other script's) are files of their own beside the page, listed with
// the characters they draw in /fonts/lazy-faces.txt, and downloaded the first time a text
// needs one (lazy_faces.h), so a player who never sees such a text never downloads them.
#include <SDL_ttf.h>
#include <emscripten.h>
#include <emscripten/fetch.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/log/log.h"
#include "platform/drivers/sdl/font_library.h"

namespace dg {
namespace {

constexpr const char* kFontFolder = "/fonts/";
constexpr const char* kLazyList = "/fonts/lazy-faces.txt";
constexpr const char* kDownloaded = "/fonts/downloaded/";

bool Exists(const std::string& file) {
  struct stat st {};
  return stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The browser's download (through the service worker, which keeps the file for offline
// starts), written into the page's in-memory file system for the font engine.
class BrowserFontFetcher : public FontFetcher {
 public:
  void Fetch(const std::string& url, std::function<void(const std::string& file)> done) override {
    auto* call = new Call{url, std::move(done)};
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::snprintf(attr.requestMethod, sizeof attr.requestMethod, "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.userData = call;
    attr.onsuccess = Finished;
    attr.onerror = Finished;
    emscripten_fetch(&attr, url.c_str());
  }

 private:
  struct Call {
    std::string url;
    std::function<void(const std::string& file)> done;
  };

  static void Finished(emscripten_fetch_t* fetch) {
    auto* call = static_cast<Call*>(fetch->userData);
    std::string file;
    if (fetch->status == 200 && fetch->numBytes > 0) {
      mkdir(kDownloaded, 0755);
      file = kDownloaded + call->url.substr(call->url.find_last_of('/') + 1);
      std::ofstream out(file, std::ios::binary | std::ios::trunc);
      out.write(fetch->data, static_cast<std::streamsize>(fetch->numBytes));
      if (!out) file.clear();
    } else {
      log::Warning("fonts: " + call->url + " answered HTTP " + std::to_string(fetch->status));
    }
    emscripten_fetch_close(fetch);
    call->done(file);
    delete call;
  }
};

int64_t BrowserNowMs() { return static_cast<int64_t>(emscripten_get_now()); }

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
  arabicFile_ = FindFontFile("Noto Sans Arabic");  // the page ships none: it is shown in English
  if (regularFile_.empty()) log::Error("fonts: the page ships no DejaVu Sans in /fonts; texts are not drawn");
  std::ifstream list(kLazyList);
  if (!list) {
    log::Warning(std::string("fonts: the page has no ") + kLazyList + "; characters DejaVu Sans lacks are not drawn");
    return;
  }
  std::stringstream text;
  text << list.rdbuf();
  UseLazyFaces(
      std::make_unique<LazyFaces>(ParseLazyFaceList(text.str()), std::make_unique<BrowserFontFetcher>(), BrowserNowMs));
}

FontLibrary::~FontLibrary() {
  for (auto& [key, font] : open_)
    if (font) TTF_CloseFont(font);
}

// Every wider face of the page is a downloaded one; there is no other fallback.
const std::string& FontLibrary::FallbackFileFor(char32_t) {
  static const std::string kNone;
  return kNone;
}

}  // namespace dg
