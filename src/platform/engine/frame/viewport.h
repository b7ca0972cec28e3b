#pragma once
// How the 540 x 960 canvas sits in the output: scaled to fit, centred, with bars on the
// sides that do not match the portrait shape (letterboxing). Canvas space is y up with
// the origin at the centre; output pixels are y down from the top-left corner.
#include "platform/engine/math.h"

namespace dg {

struct Viewport {
  Vec2 canvas{540, 960};
  int pixelWidth = 540, pixelHeight = 960;
  float scale = 1;                 // output pixels per canvas pixel
  float offsetX = 0, offsetY = 0;  // where the canvas's top-left corner lands

  // The largest uniform scale that shows the whole canvas in `pixelWidth` x `pixelHeight`.
  static Viewport Fit(Vec2 canvas, int pixelWidth, int pixelHeight);

  Vec2 CanvasToPixel(Vec2 p) const {
    return {offsetX + (p.x + canvas.x / 2) * scale, offsetY + (canvas.y / 2 - p.y) * scale};
  }
  Vec2 PixelToCanvas(Vec2 p) const {
    return {(p.x - offsetX) / scale - canvas.x / 2, canvas.y / 2 - (p.y - offsetY) / scale};
  }
  // True when the output pixel lies on the canvas (not on a letterbox bar).
  bool OnCanvas(Vec2 pixel) const;
};

}  // namespace dg
