#pragma once
// What the painter did, for benchmarks and tests: how many frames it drew and left out,
// and for the last drawn frame how much it touched and how many of those pixels it had to
// blend (the costly part of a software frame).
#include <cstdint>

namespace dg {

struct PaintStats {
  // Since the renderer was made.
  int64_t framesDrawn = 0;
  int64_t framesSkipped = 0;  // nothing on screen changed: nothing drawn, nothing shown
  // The last drawn frame.
  int regions = 0;            // merged rectangles repainted (1 for a whole frame)
  int64_t regionPixels = 0;   // their area
  int quadsDrawn = 0;         // pictures, texts and shapes sent to the renderer
  int quadsOccluded = 0;      // left out: wholly under an opaque picture drawn later
  int quadsTurned = 0;        // drawn turned (a software renderer makes a turned copy of each)
  int64_t pixelsBlended = 0;  // area drawn with alpha blending
  int64_t pixelsOpaque = 0;   // area drawn without blending (opaque pictures and shapes)
  int64_t outputPixels = 0;   // the output's size, to read the others as screens
};

// What the last recording of a frame did, for benchmarks and tests.
struct DrawStats {
  int objectsDrawn = 0;
  int textsRendered = 0;  // text blocks laid out anew (not found in the cache)
  int artRasterised = 0;  // SVG rasters made anew
  int quadsOccluded = 0;  // left out of the frame: wholly under an opaque picture
  int turnedAhead = 0;    // objects drawn from a picture of them turned ahead (one copy each)
};

}  // namespace dg
