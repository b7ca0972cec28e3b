/*
 * Picks and creates the SDL renderer for a window. CreateWindowRenderer gathers the facts, lets
 * ChooseRenderPath name a start and carries it out. An accelerated start can still end in the
 * software renderer, when creation fails or the GL it got turns out to run on the CPU. The reason
 * is put together along the way for the log line at the end.
 */
#include "platform/drivers/sdl/render_path.h"

#include <SDL_opengl.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "platform/log/log.h"

namespace dg {
namespace {

// std::tolower is undefined for negative values other than EOF, so each char goes in as unsigned
// char.
std::string Lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

bool HasGpuDevice() {
#if defined(__linux__)
  // Every GPU driver, open or not, shows a node here; containers and virtual displays
  // without one can only have a GL that rasterises on the CPU.
  std::error_code ec;
  // Given an error code, a missing /dev/dri makes an empty walk instead of an exception, and the
  // answer is false.
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
    std::string name = entry.path().filename().string();
    if (name.starts_with("renderD") || name.starts_with("card")) return true;
  }
  return false;
#else
  // Elsewhere a GPU is assumed; CreateWindowRenderer still checks the GL it gets.
  return true;
#endif
}

// The GL_RENDERER of the renderer's GL context ("" when it does not draw with GL).
std::string GlRendererOf(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  // The prefix also matches "opengles" and "opengles2"; with other drivers there is no GL context
  // to ask.
  if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name || !std::string_view(info.name).starts_with("opengl"))
    return "";
  using GetString = const GLubyte*(APIENTRY*)(GLenum);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const GLubyte* name = getString ? getString(GL_RENDERER) : nullptr;
  return name ? reinterpret_cast<const char*>(name) : "";
}

std::string NameOf(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  return SDL_GetRendererInfo(renderer, &info) == 0 && info.name ? info.name : "unknown";
}

SDL_Renderer* Software(SDL_Window* window) {
  // The window's pixels go to the display directly (shared memory on X11), not through a
  // GL texture, which would load the GL libraries after all.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

}  // namespace

RenderPathStart ChooseRenderPath(const RenderPathFacts& facts) {
  if (!facts.requestedDriver.empty()) return RenderPathStart::Requested;
  return facts.gpuDevice ? RenderPathStart::Accelerated : RenderPathStart::Software;
}

// The names below are in lower case to match the lowered string. An empty string, as from a
// renderer without GL, gives false.
bool IsSoftwareGl(std::string_view glRenderer) {
  const std::string name = Lower(glRenderer);
  for (const char* cpu : {"llvmpipe", "softpipe", "swrast", "software rasterizer", "swiftshader", "lavapipe"})
    if (name.find(cpu) != std::string::npos) return true;
  return false;
}

RenderPathFacts CurrentRenderPathFacts() {
  RenderPathFacts facts;
  if (const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER)) facts.requestedDriver = driver;
  facts.gpuDevice = HasGpuDevice();
  return facts;
}

SDL_Renderer* CreateWindowRenderer(SDL_Window* window, bool vsync) {
  const RenderPathFacts facts = CurrentRenderPathFacts();
  Uint32 accelerated = SDL_RENDERER_ACCELERATED;
  if (vsync) accelerated |= SDL_RENDERER_PRESENTVSYNC;
  SDL_Renderer* renderer = nullptr;
  std::string why;
  switch (ChooseRenderPath(facts)) {
    case RenderPathStart::Requested:
      // Flags of 0 leave the pick to SDL, which follows the hint. A driver named by the user is
      // not checked for a software GL, and `vsync` is not applied on this path.
      renderer = facts.requestedDriver == "software" ? Software(window) : SDL_CreateRenderer(window, -1, 0);
      why = "asked for by SDL_RENDER_DRIVER=" + facts.requestedDriver;
      break;
    case RenderPathStart::Software:
      renderer = Software(window);
      why = "no GPU device found, so no GL is loaded";
      break;
    case RenderPathStart::Accelerated: {
      renderer = SDL_CreateRenderer(window, -1, accelerated);
      if (!renderer) {
        // The error text is copied before Software runs, since its own SDL calls may replace it.
        why = std::string("no accelerated renderer (") + SDL_GetError() + ")";
        renderer = Software(window);
        break;
      }
      const std::string gl = GlRendererOf(renderer);
      if (IsSoftwareGl(gl)) {
        // SDL allows one renderer to a window, so this one must go before the next is made; `gl`
        // is a copy and outlives the GL context.
        SDL_DestroyRenderer(renderer);
        renderer = Software(window);
        why = "the only GL rasterises on the CPU (" + gl + "), which SDL's own renderer does more lightly";
      } else {
        why = gl.empty() ? "a GPU" : "a GPU (" + gl + ")";
      }
      break;
    }
  }
  if (renderer) log::Info("renderer: " + NameOf(renderer) + " — " + why);
  return renderer;
}

}  // namespace dg
