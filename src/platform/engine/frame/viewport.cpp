/*
 * Fits a canvas into an output and converts the output's safe-area insets to canvas units.
 * CanvasFor picks the canvas size that Fit then scales and centres.
 */
#include "platform/engine/frame/viewport.h"

#include <algorithm>

namespace dg {

Viewport Viewport::Fit(Vec2 canvas, int pixelWidth, int pixelHeight) {
  Viewport v;
  v.canvas = canvas;
  // At least one pixel, so the scale stays above 0 for PixelToCanvas to divide by.
  v.pixelWidth = std::max(1, pixelWidth);
  v.pixelHeight = std::max(1, pixelHeight);
  // The tighter side decides: 540 x 960 in 1080 x 2400 gives min(2, 2.5) = 2 and bars of 240 above
  // and below.
  v.scale = std::min(v.pixelWidth / canvas.x, v.pixelHeight / canvas.y);
  v.offsetX = (v.pixelWidth - canvas.x * v.scale) / 2;
  v.offsetY = (v.pixelHeight - canvas.y * v.scale) / 2;
  return v;
}

Vec2 Viewport::CanvasFor(Vec2 design, int pixelWidth, int pixelHeight) {
  if (pixelWidth <= 0 || pixelHeight <= 0 || design.x <= 0 || design.y <= 0) return design;
  const float designAspect = design.x / design.y;
  const float aspect = std::clamp(static_cast<float>(pixelWidth) / static_cast<float>(pixelHeight),
                                  std::min(kTallestAspect, designAspect), std::max(kWidestAspect, designAspect));
  // Only one side grows: a 1080 x 2400 output (0.45) turns 540 x 960 into 540 x 1200.
  if (aspect < designAspect) return {design.x, design.x / aspect};
  return {design.y * aspect, design.y};
}

World::EdgeInsets Viewport::SafeInsets(const OutputInsets& output) const {
  const float rightBar = pixelWidth - offsetX - canvas.x * scale;
  const float bottomBar = pixelHeight - offsetY - canvas.y * scale;
  // An inset of 100 behind a bar of 40 at scale 2 leaves 30.
  auto inCanvas = [this](int inset, float bar) { return std::max(0.0f, static_cast<float>(inset) - bar) / scale; };
  return {inCanvas(output.top, offsetY), inCanvas(output.bottom, bottomBar), inCanvas(output.left, offsetX),
          inCanvas(output.right, rightBar)};
}

bool Viewport::OnCanvas(Vec2 p) const {
  return p.x >= offsetX && p.x < offsetX + canvas.x * scale && p.y >= offsetY && p.y < offsetY + canvas.y * scale;
}

}  // namespace dg
