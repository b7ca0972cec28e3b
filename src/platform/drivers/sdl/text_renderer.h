#pragma once
// Lays out and rasterises text blocks: coloured runs, wrapping at spaces (and between CJK
// characters, or inside a word too long for a whole line) so that every line, outline
// included, fits the width, line alignment, line spacing and an optional outline. Lines are
// measured exactly as they are drawn, so the block holds every glyph it shows. Each block
// becomes one texture, cached by its text, size, colours and layout, so a frame that shows
// the same texts draws them without touching the font engine.
#include <SDL.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/math.h"

namespace dg {

class FontLibrary;

struct TextRequest {
  struct Run {
    std::string text;
    Color color;
  };
  std::vector<Run> runs;
  int pixelSize = 28;
  bool bold = false;
  int wrapWidth = 0;  // pixels the block may take, outline included; 0: no wrapping
  int hAlign = 1;     // 0 left, 1 centre, 2 right
  float lineSpacing = 1;
  Color outline{0, 0, 0, 0};
};

struct TextBlock {
  SDL_Texture* texture = nullptr;  // null for an empty text
  int width = 0, height = 0;       // pixels, outline included
  int lineHeight = 0;
  int caretX = 0, caretY = 0;  // top of the caret after the last character, in the block
  uint64_t lastUsed = 0;
  // Laid out while a face it needs was not here (its characters left out, or drawn as
  // missing): laid out again once the fonts' generation has moved on.
  bool awaitsFace = false;
  uint64_t fontGeneration = 0;
};

class TextRenderer {
 public:
  TextRenderer(SDL_Renderer* renderer, FontLibrary& fonts) : renderer_(renderer), fonts_(fonts) {}
  ~TextRenderer();
  TextRenderer(const TextRenderer&) = delete;
  TextRenderer& operator=(const TextRenderer&) = delete;

  // The block for `key` (the caller's digest of everything that shapes the block); `make`
  // fills the request only on a cache miss. nullptr when no font is available.
  template <class MakeRequest>
  const TextBlock* Get(const std::string& key, MakeRequest&& make) {
    auto it = cache_.find(key);
    if (it == cache_.end() || Stale(it->second)) {
      TextRequest request;
      make(request);
      if (it == cache_.end()) {
        it = cache_.emplace(key, Build(request)).first;
      } else {
        Release(it->second);
        it->second = Build(request);
      }
      ++built_;
    }
    it->second.lastUsed = frame_;
    return &it->second;
  }
  // Marks a frame's end: blocks not used for a while are released.
  void EndFrame();
  int builtCount() const { return built_; }
  size_t size() const { return cache_.size(); }

 private:
  TextBlock Build(const TextRequest& request);
  TextBlock Lay(const TextRequest& request);
  bool Stale(const TextBlock& block) const;
  static void Release(TextBlock& block);

  SDL_Renderer* renderer_;
  FontLibrary& fonts_;
  std::unordered_map<std::string, TextBlock> cache_;
  uint64_t frame_ = 0;
  int built_ = 0;
};

}  // namespace dg
