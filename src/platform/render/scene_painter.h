#pragma once
// Walks a World's object tree in drawing order and paints each graphic through SDL's
// renderer: the part of the renderer that knows the widgets.
#include <SDL.h>

#include <string>
#include <unordered_map>

#include "platform/engine/math.h"
#include "platform/engine/rect_transform.h"
#include "platform/render/renderer.h"
#include "platform/render/viewport.h"

namespace dg {

class ArtCache;
class TextRenderer;
class World;
class GameObject;
class Image;
class Text;
struct Raster;

class ScenePainter {
 public:
  ScenePainter(SDL_Renderer* renderer, ArtCache& art, TextRenderer& texts)
      : renderer_(renderer), art_(art), texts_(texts) {}

  // Paints every root of `world` (the target already cleared); `exact`: see Renderer::Draw.
  void Paint(World& world, const Viewport& viewport, bool exact, DrawStats& stats);
  // True when the last Paint drew something that moves by itself (a skeleton's motion, a
  // blinking caret), so the loop must keep drawing although the world is idle.
  bool animating() const { return animating_; }
  bool caret(SDL_Rect& out) const {
    out = caret_;
    return hasCaret_;
  }

 private:
  struct SizeTrack {
    int width = 0, height = 0;
    uint64_t changedAt = 0, seenAt = 0;
  };

  // `parentRect`: the parent's rectangle (the canvas for a root), passed down the walk.
  void PaintObject(GameObject& o, const Matrix& parent, const Rect& parentRect, float alpha);
  void PaintImage(const Image& image, const Rect& rect, const Matrix& m, Color color);
  void PaintText(const Text& text, const Rect& rect, const Matrix& m, Color color);
  // A textured (raster) or solid (null raster) quad: `src` in texels (null: whole raster),
  // `local` the part of the object's rectangle it covers.
  void Quad(const Raster* raster, const SDL_Rect* src, const Rect& local, const Matrix& m, Color color);
  void Filled(const Image& image, const Raster* raster, const Rect& rect, const Matrix& m, Color color);
  void Radial(const Raster* raster, const Rect& rect, const Matrix& m, Color color, float amount, int origin,
              bool clockwise);
  Vec2 ToPixel(const Matrix& m, Vec2 local) const;
  float PixelScaleX(const Matrix& m) const;
  float PixelScaleY(const Matrix& m) const;
  bool AnimatingSize(const Image& image, int width, int height);

  SDL_Renderer* renderer_;
  ArtCache& art_;
  TextRenderer& texts_;
  Viewport viewport_;
  World* world_ = nullptr;
  DrawStats* stats_ = nullptr;
  bool exact_ = false;
  bool animating_ = false;
  bool hasCaret_ = false;
  const Text* caretText_ = nullptr;  // the focused input field's text, this paint
  SDL_Rect caret_{};
  SDL_Rect clip_{};
  uint64_t paintCount_ = 0;
  std::unordered_map<const Image*, SizeTrack> sizes_;
};

}  // namespace dg
