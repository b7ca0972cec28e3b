#pragma once
// Which of SDL's renderers draws the window. A GPU's GL is the fastest; without a GPU, a GL
// is a software rasteriser (llvmpipe and the like) that costs far more memory (its
// libraries alone are about 85 MB) and CPU than SDL's own software renderer drawing the
// same pictures, so that one is taken. The choice and its reason go to the log as one line.
#include <SDL.h>

#include <string>
#include <string_view>

namespace dg {

// What the choice is made from.
struct RenderPathFacts {
  std::string requestedDriver;  // SDL_RENDER_DRIVER as the user set it ("" when unset)
  bool gpuDevice = true;        // a GPU device is present (Linux: a node under /dev/dri)
};

enum class RenderPathStart {
  Requested,    // the driver the user named
  Software,     // SDL's software renderer, no GL loaded at all
  Accelerated,  // the best accelerated one; checked afterwards for a software GL
};

RenderPathStart ChooseRenderPath(const RenderPathFacts& facts);
// True when a GL_RENDERER string names a rasteriser that runs on the CPU.
bool IsSoftwareGl(std::string_view glRenderer);

// The facts of this machine and process.
RenderPathFacts CurrentRenderPathFacts();
// The renderer for `window` by the rules above (nullptr with SDL's error when none can be
// made); logs "renderer: NAME — WHY".
SDL_Renderer* CreateWindowRenderer(SDL_Window* window, bool vsync);

}  // namespace dg
