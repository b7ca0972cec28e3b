#pragma once
// The SDL replay of a recorded frame (platform/engine/frame/paint_list.h): draws its
// commands, or only those touching some rectangles, through SDL's renderer. Opaque
// commands are drawn unblended, a picture opaque only in its middle is drawn as that middle
// and the edges around it, and plain shapes of one colour in a row go as one batch.
#include <SDL.h>

#include <memory>
#include <vector>

#include "platform/engine/frame/paint_list.h"
#include "platform/engine/frame/paint_stats.h"
#include "platform/engine/paint/paint_sources.h"

namespace dg {

// The SDL forms of the recorded frame's own types.
inline SDL_Rect ToSdl(const PixelRect& r) { return {r.x, r.y, r.w, r.h}; }
inline SDL_FRect ToSdl(const PixelRectF& r) { return {r.x, r.y, r.w, r.h}; }
inline SDL_Color ToSdl(Rgba8 c) { return {c.r, c.g, c.b, c.a}; }

class FrameReplay : public TurnedSource {
 public:
  explicit FrameReplay(SDL_Renderer* renderer);

  // Draws the commands of `list` that touch `region` (output pixels), clipped to it. The
  // region is first filled with `background` unless an opaque command covers it.
  // `exact`: turned pictures are smoothed on the software renderer too (screenshots).
  // `fill` false: a region no opaque command covers is left as it is (a clear target).
  void Replay(const PaintList& list, const PixelRect& region, Rgba8 background, PaintStats& stats, bool exact,
              bool fill = true);
  // True when the renderer draws with the CPU.
  bool software() const override { return software_; }
  // The commands of `layer` within `box` composed on a clear target (colours multiplied by
  // alpha) and turned ahead about the pivot; null when it cannot be composed.
  std::unique_ptr<TurnedCopies> Turn(const PaintList& layer, const PixelRect& box, float pivotX, float pivotY,
                                     uint64_t content, bool exact) override;

 private:
  void TurnedCopy(const PaintCommand& c, bool exact);
  // The commands of `layer` within `box` composed on a clear target; null when it cannot be made.
  SDL_Surface* Compose(const PaintList& layer, const PixelRect& box, bool exact);
  // Draws a picture opaque in part as its opaque middle, unblended, and the edges around
  // it; false (nothing drawn) when it cannot be split.
  bool SplitCopy(const PaintCommand& c, const PixelRect& clip, PaintStats& stats);

  SDL_Renderer* renderer_;
  bool software_ = false;
  std::vector<SDL_FRect> fills_;      // a batch of plain shapes, kept between frames
  std::vector<SDL_Vertex> vertices_;  // a command's triangles in SDL's form
};

}  // namespace dg
