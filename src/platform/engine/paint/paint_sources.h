#pragma once
// What the painter asks of the driver while it records a frame: the pictures of the art, the
// texts laid out, and the pictures turned ahead. The driver holds the textures; the painter
// sees them only as handles it puts into the paint list.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/frame/paint_list.h"
#include "platform/engine/math.h"

namespace dg {

// A picture ready to draw: the driver's texture and its size in texels.
struct Raster {
  void* texture = nullptr;
  int width = 0, height = 0;
};

class ArtSource {
 public:
  virtual ~ArtSource() = default;
  // The picture at `path` ("Art/star.svg") for drawing at width x height pixels; with
  // `nearestIsFine`, a raster of another size may stand in. nullptr when it cannot be drawn.
  virtual const Raster* Get(const std::string& path, int width, int height, bool nearestIsFine) = 0;
  // Width / height of the picture as drawn by its author (0 when unknown).
  virtual float Aspect(const std::string& path) = 0;
  // A white mask of a rectangle with corners of `radius` pixels, anti-aliased.
  virtual const Raster* RoundedMask(int width, int height, int radius) = 0;
  // A small opaque white texture, for solid shapes drawn as geometry.
  virtual void* White() = 0;
  // SVG rasters made at full size while frames were painted, so far.
  virtual int rasterisedCount() const = 0;
};

// What shapes a block of text: its runs, size, wrapping, alignment and outline.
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

// A text laid out and drawn into one texture.
struct TextLayout {
  void* texture = nullptr;    // null for an empty text
  int width = 0, height = 0;  // pixels, outline included
  int lineHeight = 0;
  int lines = 0;               // the lines it was broken into
  int caretX = 0, caretY = 0;  // top of the caret after the last character, in the block
};

class TextSource {
 public:
  virtual ~TextSource() = default;
  // The block for `key` (the caller's digest of everything that shapes it); `make` fills
  // the request only when it is not kept already. nullptr when no font is available.
  virtual const TextLayout* Layout(const std::string& key, const std::function<void(TextRequest&)>& make) = 0;
};

// Copies of one picture turned at fixed steps, made a few at a time.
class TurnedCopies {
 public:
  // 7.5 degrees apart: a wheel's segment (45 degrees) is six of them, so a wheel at rest
  // on a segment is drawn from a copy at exactly its angle.
  static constexpr int kAngles = 48;
  // The step nearest to `degrees` (clockwise on screen), 0 … kAngles - 1.
  static int StepOf(double degrees);

  virtual ~TurnedCopies() = default;
  virtual uint64_t content() const = 0;
  // Makes up to `count` of the copies not made yet; true once every one is made, or once
  // one could not be made.
  virtual bool Prepare(int count) = 0;
  // The copy turned by `step` steps clockwise; nullptr while it is not made yet.
  virtual void* Copy(int step) const = 0;
  // Every copy is a square of this side, the pivot at its centre.
  virtual int side() const = 0;
};

class TurnedSource {
 public:
  virtual ~TurnedSource() = default;
  // True when the driver draws with the CPU (where turning a texture on every draw is dear).
  virtual bool software() const = 0;
  // The commands of `layer` within `box` (output pixels) composed on a clear target and
  // turned about `pivotX/Y` (pixels of the box); null when it cannot be made.
  virtual std::unique_ptr<TurnedCopies> Turn(const PaintList& layer, const PixelRect& box, float pivotX, float pivotY,
                                             uint64_t content, bool exact) = 0;
};

}  // namespace dg
