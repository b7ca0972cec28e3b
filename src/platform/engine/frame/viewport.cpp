#include "platform/engine/frame/viewport.h"

#include <algorithm>

namespace dg {

Viewport Viewport::Fit(Vec2 canvas, int pixelWidth, int pixelHeight) {
  Viewport v;
  v.canvas = canvas;
  v.pixelWidth = std::max(1, pixelWidth);
  v.pixelHeight = std::max(1, pixelHeight);
  v.scale = std::min(v.pixelWidth / canvas.x, v.pixelHeight / canvas.y);
  v.offsetX = (v.pixelWidth - canvas.x * v.scale) / 2;
  v.offsetY = (v.pixelHeight - canvas.y * v.scale) / 2;
  return v;
}

bool Viewport::OnCanvas(Vec2 p) const {
  return p.x >= offsetX && p.x < offsetX + canvas.x * scale && p.y >= offsetY && p.y < offsetY + canvas.y * scale;
}

}  // namespace dg
