/*
 * Opens an SDL drawing target, either a memory surface or a window, and paints a World onto it.
 * Create builds the target and the text renderer; the art cache and painter wait for the first
 * Draw, which knows the world's assets root. Each Draw refits the viewport, clears, paints and
 * leaves its viewport and stats for the getters to report. An offscreen picture can be read once
 * Draw returns, while a window shows it only after Present.
 */
#include "platform/render/renderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>

#include "platform/engine/world.h"
#include "platform/log/log.h"
#include "platform/render/art_cache.h"
#include "platform/render/font_library.h"
#include "platform/render/render_path.h"
#include "platform/render/text_renderer.h"
#include "platform/render/scene_painter.h"

namespace dg {

struct Renderer::Impl {
  bool offscreen = true;
  SDL_Window* window = nullptr;
  SDL_Surface* surface = nullptr;  // offscreen target
  SDL_Renderer* sdl = nullptr;
  FontLibrary fonts;
  std::unique_ptr<TextRenderer> texts;
  std::unique_ptr<ArtCache> art;
  std::unique_ptr<ScenePainter> painter;
  std::string artRoot;
  Viewport viewport;
  DrawStats stats;

  // The order matters: the painter refers to the art cache and texts, so it goes first, and
  // whatever holds textures must go before the SDL renderer. The software renderer draws into the
  // surface, so that is freed after it. The fonts are a member and outlive this body, hence the
  // texts too.
  ~Impl() {
    painter.reset();
    art.reset();
    texts.reset();
    if (sdl) SDL_DestroyRenderer(sdl);
    if (surface) SDL_FreeSurface(surface);
    if (window) SDL_DestroyWindow(window);
  }

  Viewport CurrentViewport(Vec2 canvas) const {
    int w = 0, h = 0;
    if (offscreen) {
      w = surface->w;
      h = surface->h;
    } else {
      SDL_GetRendererOutputSize(sdl, &w, &h);
    }
    return Viewport::Fit(canvas, w, h);
  }
};

Renderer::Renderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Renderer::~Renderer() = default;

std::unique_ptr<Renderer> Renderer::Create(const RendererOptions& o, std::string* error) {
  auto impl = std::make_unique<Impl>();
  impl->offscreen = o.offscreen;
  // Returning null also destroys the partly filled Impl, whose destructor frees whatever was
  // already made.
  auto fail = [&](const std::string& what) -> std::unique_ptr<Renderer> {
    if (error) *error = what + ": " + SDL_GetError();
    return nullptr;
  };
  if (o.offscreen) {
    // A zero or negative size becomes 1 pixel. The 32-bit format is what ReadPixel relies on when
    // it reads a pixel as one Uint32.
    impl->surface =
        SDL_CreateRGBSurfaceWithFormat(0, std::max(1, o.width), std::max(1, o.height), 32, SDL_PIXELFORMAT_ARGB8888);
    if (!impl->surface) return fail("cannot make the offscreen surface");
    impl->sdl = SDL_CreateSoftwareRenderer(impl->surface);
    if (!impl->sdl) return fail("cannot make the software renderer");
  } else {
    impl->window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height,
                                    SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!impl->window) return fail("cannot open the window");
    SDL_SetWindowMinimumSize(impl->window, 180, 320);
    impl->sdl = CreateWindowRenderer(impl->window, o.vsync);  // GPU, else the lightest path
    if (!impl->sdl) return fail("cannot make a renderer for the window");
  }
  // SDL applies this hint to textures as they are created, so it is set before any text or art
  // texture exists.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  impl->texts = std::make_unique<TextRenderer>(impl->sdl, impl->fonts);
  return std::unique_ptr<Renderer>(new Renderer(std::move(impl)));
}

void Renderer::Draw(World& world, bool exact) {
  Impl& d = *impl_;
  // A world with another assets root needs a new cache. The painter keeps a reference to the old
  // one, so it is dropped first and rebuilt last.
  if (!d.art || d.artRoot != world.assetsRoot()) {
    d.painter.reset();
    d.artRoot = world.assetsRoot();
    d.art = std::make_unique<ArtCache>(d.sdl, d.artRoot);
    d.painter = std::make_unique<ScenePainter>(d.sdl, *d.art, *d.texts);
  }
  d.stats = {};
  d.viewport = d.CurrentViewport(world.CanvasSize());
  d.art->BeginFrame(world, d.viewport, !exact);  // art is rasterised ahead, not while painting
  // A clip left by an earlier paint would cut the canvas fill below.
  SDL_RenderSetClipRect(d.sdl, nullptr);
  SDL_SetRenderDrawBlendMode(d.sdl, SDL_BLENDMODE_NONE);
  auto set = [&](Color c) {
    SDL_SetRenderDrawColor(d.sdl, static_cast<Uint8>(c.r * 255), static_cast<Uint8>(c.g * 255),
                           static_cast<Uint8>(c.b * 255), 255);
  };
  SDL_FRect canvas{d.viewport.offsetX, d.viewport.offsetY, d.viewport.canvas.x * d.viewport.scale,
                   d.viewport.canvas.y * d.viewport.scale};
  // An offset under half a pixel counts as no bar: at 0.4 one clear in the background colour does,
  // at 0.5 the letterbox colour is cleared and the canvas filled over it.
  bool bars = canvas.x >= 0.5f || canvas.y >= 0.5f;
  set(bars ? letterbox : background);
  SDL_RenderClear(d.sdl);  // one pass over the pixels when the canvas fills the output
  if (bars) {
    set(background);
    SDL_RenderFillRectF(d.sdl, &canvas);
  }
  d.painter->Paint(world, d.viewport, exact, d.stats);
  d.texts->EndFrame();
  // SDL may batch draw commands; flushing puts them in the surface, which SavePng and ReadPixel
  // read directly.
  if (d.offscreen) SDL_RenderFlush(d.sdl);
}

void Renderer::Present() {
  if (!impl_->offscreen) SDL_RenderPresent(impl_->sdl);
}

// In a window, call it after Draw and before Present, since SDL does not keep the back buffer's
// contents past a present.
bool Renderer::SavePng(const std::string& path, std::string* error) {
  Impl& d = *impl_;
  SDL_Surface* shot = d.surface;
  SDL_Surface* owned = nullptr;
  if (!d.offscreen) {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(d.sdl, &w, &h);
    owned = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!owned || SDL_RenderReadPixels(d.sdl, nullptr, SDL_PIXELFORMAT_ARGB8888, owned->pixels, owned->pitch) != 0) {
      if (error) *error = "cannot read the window's pixels for " + path + ": " + SDL_GetError();
      if (owned) SDL_FreeSurface(owned);
      return false;
    }
    shot = owned;
  }
  bool ok = IMG_SavePNG(shot, path.c_str()) == 0;
  if (!ok && error) *error = "cannot write " + path + ": " + IMG_GetError();
  if (owned) SDL_FreeSurface(owned);
  return ok;
}

Color Renderer::ReadPixel(int x, int y) const {
  const SDL_Surface* s = impl_->surface;
  if (!s || x < 0 || y < 0 || x >= s->w || y >= s->h) return {0, 0, 0, 1};
  // Pitch counts bytes, so the row is found before the cast: with a pitch of 400, pixel (3, 2)
  // lies at byte 800 + 12.
  Uint32 p = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch)[x];
  Uint8 r, g, b, a;
  SDL_GetRGBA(p, s->format, &r, &g, &b, &a);
  return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
}

bool Renderer::offscreen() const { return impl_->offscreen; }
Viewport Renderer::viewport() const { return impl_->viewport; }
const DrawStats& Renderer::stats() const { return impl_->stats; }
bool Renderer::animating() const {
  // Rasters still on the worker: another frame shows them when they are ready.
  return (impl_->painter && impl_->painter->animating()) || (impl_->art && impl_->art->waiting());
}

// The four outputs are left untouched when there is no caret or nothing has been drawn yet.
bool Renderer::CaretRect(int& x, int& y, int& w, int& h) const {
  SDL_Rect r;
  if (!impl_->painter || !impl_->painter->caret(r)) return false;
  x = r.x, y = r.y, w = r.w, h = r.h;
  return true;
}

// On a high-DPI display a window 400 units wide may have 800 pixels, so x = 100 becomes 200. An
// empty window returns the point unchanged rather than dividing by zero.
Vec2 Renderer::WindowToPixel(Vec2 windowPoint) const {
  if (impl_->offscreen || !impl_->window) return windowPoint;
  int ww = 0, wh = 0, pw = 0, ph = 0;
  SDL_GetWindowSize(impl_->window, &ww, &wh);
  SDL_GetRendererOutputSize(impl_->sdl, &pw, &ph);
  if (ww <= 0 || wh <= 0) return windowPoint;
  return {windowPoint.x * pw / ww, windowPoint.y * ph / wh};
}

Vec2 Renderer::PixelToWindow(Vec2 pixel) const {
  if (impl_->offscreen || !impl_->window) return pixel;
  int ww = 0, wh = 0, pw = 0, ph = 0;
  SDL_GetWindowSize(impl_->window, &ww, &wh);
  SDL_GetRendererOutputSize(impl_->sdl, &pw, &ph);
  if (pw <= 0 || ph <= 0) return pixel;
  return {pixel.x * ww / pw, pixel.y * wh / ph};
}

}  // namespace dg
