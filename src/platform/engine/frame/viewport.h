#pragma once
// How the canvas sits in the output: scaled to fit, centred, with bars on the sides that
// do not match its shape (letterboxing). The renderer first grows the 540 x 960 design
// canvas to the output's shape (CanvasFor), so bars are left only beyond the shapes the
// game is laid out for. Canvas space is y up with the origin at the centre; output pixels
// are y down from the top-left corner.
#include "platform/engine/math.h"
#include "platform/engine/world.h"

namespace dg {

// How many output pixels at each edge a phone's notch, status bar or home indicator covers.
struct OutputInsets {
  int top = 0, bottom = 0, left = 0, right = 0;
};

struct Viewport {
  Vec2 canvas{540, 960};
  int pixelWidth = 540, pixelHeight = 960;
  float scale = 1;                 // output pixels per canvas pixel
  float offsetX = 0, offsetY = 0;  // where the canvas's top-left corner lands

  // The largest uniform scale that shows the whole canvas in `pixelWidth` x `pixelHeight`.
  static Viewport Fit(Vec2 canvas, int pixelWidth, int pixelHeight);

  // The tallest and the widest shapes (width : height) the canvas grows to: a 9:21 phone
  // and a 3:4 tablet. Outputs beyond them keep bars on the long sides.
  static constexpr float kTallestAspect = 9.0f / 21.0f;
  static constexpr float kWidestAspect = 3.0f / 4.0f;
  // The design canvas grown to the shape of a `pixelWidth` x `pixelHeight` output: taller
  // for a narrower output, wider for a wider one, never smaller than the design in either
  // direction, and only within the two shapes above.
  static Vec2 CanvasFor(Vec2 design, int pixelWidth, int pixelHeight);

  Vec2 CanvasToPixel(Vec2 p) const {
    return {offsetX + (p.x + canvas.x / 2) * scale, offsetY + (canvas.y / 2 - p.y) * scale};
  }
  Vec2 PixelToCanvas(Vec2 p) const {
    return {(p.x - offsetX) / scale - canvas.x / 2, canvas.y / 2 - (p.y - offsetY) / scale};
  }
  // True when the output pixel lies on the canvas (not on a letterbox bar).
  bool OnCanvas(Vec2 pixel) const;
  // The output's safe-area insets (pixels) as insets of the canvas (canvas units): a bar
  // between the canvas and the output's edge already keeps that much of it clear.
  World::EdgeInsets SafeInsets(const OutputInsets& output) const;
};

}  // namespace dg
