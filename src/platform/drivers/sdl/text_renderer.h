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
#include "platform/engine/paint/paint_sources.h"

namespace dg {

class FontLibrary;

struct TextBlock : TextLayout {
  uint64_t lastUsed = 0;
  // Laid out while a face it needs was not here (its characters left out, or drawn as
  // missing): laid out again once the fonts' generation has moved on.
  bool awaitsFace = false;
  uint64_t fontGeneration = 0;
};

class TextRenderer : public TextSource {
 public:
  TextRenderer(SDL_Renderer* renderer, FontLibrary& fonts) : renderer_(renderer), fonts_(fonts) {}
  ~TextRenderer() override;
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
  const TextLayout* Layout(const std::string& key, const std::function<void(TextRequest&)>& make) override {
    return Get(key, make);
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
