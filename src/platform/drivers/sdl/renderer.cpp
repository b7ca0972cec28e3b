#include "platform/drivers/sdl/renderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>

#include "platform/engine/world.h"
#include "platform/log/log.h"
#include "platform/drivers/sdl/art_cache.h"
#include "platform/drivers/sdl/font_library.h"
#include "platform/drivers/sdl/frame_replay.h"
#include "platform/engine/frame/paint_list.h"
#include "platform/drivers/sdl/render_path.h"
#include "platform/drivers/sdl/text_renderer.h"
#include "platform/drivers/sdl/safe_insets.h"
#include "platform/engine/paint/scene_painter.h"

namespace dg {

struct Renderer::Impl {
  bool offscreen = true;
  bool artOnWorker = true;
  SDL_Window* window = nullptr;
  SDL_Surface* surface = nullptr;  // offscreen target
  SDL_Renderer* sdl = nullptr;
  FontLibrary fonts;
  std::unique_ptr<TextRenderer> texts;
  std::unique_ptr<ArtCache> art;
  std::unique_ptr<FrameReplay> replay;
  std::unique_ptr<ScenePainter> painter;
  std::string artRoot;
  Viewport viewport;
  DrawStats stats;
  PaintStats paint;
  // The window draws into a texture that keeps its pixels between frames (a window's back
  // buffer does not), so a frame can repaint only what changed; offscreen the surface does.
  SDL_Texture* canvas = nullptr;
  int canvasW = 0, canvasH = 0;
  bool noCanvas = false;  // the window's renderer has no such textures: whole frames then
  PaintList shown, next;  // the last drawn frame's commands, and this one's
  bool valid = false;     // `shown` is what the target holds
  // A face that arrived (or failed) since the last frame: every text is drawn again, whole
  // (a text laid out anew may even get its old texture's address back).
  uint64_t shownFontGeneration = 0;
  // The output's safe insets, read again only when the output's size changes (a turned
  // phone, a resized window): on the page each read is a style lookup in the browser.
  int insetsForWidth = -1, insetsForHeight = -1;
  OutputInsets insets;
  Color shownBackground, shownLetterbox;

  ~Impl() {
    if (canvas) SDL_DestroyTexture(canvas);
    painter.reset();
    replay.reset();
    art.reset();
    texts.reset();
    if (sdl) SDL_DestroyRenderer(sdl);
    if (surface) SDL_FreeSurface(surface);
    if (window) SDL_DestroyWindow(window);
  }

  // The output's pixels: the offscreen surface's, or the window's drawable.
  void OutputSize(int& w, int& h) const {
    if (offscreen) {
      w = surface->w;
      h = surface->h;
    } else {
      SDL_GetRendererOutputSize(sdl, &w, &h);
    }
  }
  Viewport CurrentViewport(Vec2 canvas) const {
    int w = 0, h = 0;
    OutputSize(w, h);
    return Viewport::Fit(canvas, w, h);
  }

  // Points drawing at the pixels that persist between frames. False: they were made anew
  // (or cannot be kept), so the whole frame must be drawn.
  bool BeginTarget() {
    if (offscreen) return true;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(sdl, &w, &h);
    bool kept = true;
    if (!noCanvas && (!canvas || w != canvasW || h != canvasH)) {
      if (canvas) SDL_DestroyTexture(canvas);
      canvas =
          SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, std::max(1, w), std::max(1, h));
      canvasW = w, canvasH = h;
      noCanvas = canvas == nullptr;
      if (noCanvas) log::Warning("render: no target textures, every drawn frame is drawn whole");
      kept = false;
    }
    if (noCanvas) return false;
    SDL_SetRenderTarget(sdl, canvas);
    return kept;
  }
  // Copies the kept pixels to the window's back buffer, unblended.
  void EndTarget() {
    if (offscreen || noCanvas) return;
    SDL_SetRenderTarget(sdl, nullptr);
    SDL_SetTextureBlendMode(canvas, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(sdl, canvas, nullptr, nullptr);
  }
};

namespace {

bool SameColor(Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

bool SameViewport(const Viewport& a, const Viewport& b) {
  return a.pixelWidth == b.pixelWidth && a.pixelHeight == b.pixelHeight && a.scale == b.scale &&
         a.offsetX == b.offsetX && a.offsetY == b.offsetY && a.canvas.x == b.canvas.x && a.canvas.y == b.canvas.y;
}

// The size the window's icon is rasterised at: what docks and task bars show, sharp on a
// high-DPI screen; the window system scales it down for a title bar.
constexpr int kWindowIconPixels = 128;

// Gives `window` the icon in the SVG file at `path`; a missing or unreadable icon is one
// warning line, and the window keeps the system's default.
void SetWindowIcon(SDL_Window* window, const std::string& path) {
  SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
  SDL_Surface* icon = rw ? IMG_LoadSizedSVG_RW(rw, kWindowIconPixels, kWindowIconPixels) : nullptr;
  if (rw) SDL_RWclose(rw);
  if (!icon) {
    log::Warning("window: cannot read the icon " + path + " (" + SDL_GetError() + "); the window has the default icon");
    return;
  }
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

Rgba8 Bytes(Color c) {
  return {static_cast<uint8_t>(c.r * 255), static_cast<uint8_t>(c.g * 255), static_cast<uint8_t>(c.b * 255), 255};
}

}  // namespace

Renderer::Renderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Renderer::~Renderer() = default;

std::unique_ptr<Renderer> Renderer::Create(const RendererOptions& o, std::string* error) {
  auto impl = std::make_unique<Impl>();
  impl->offscreen = o.offscreen;
  impl->artOnWorker = o.artOnWorker;
  auto fail = [&](const std::string& what) -> std::unique_ptr<Renderer> {
    if (error) *error = what + ": " + SDL_GetError();
    return nullptr;
  };
  if (o.offscreen) {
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
    if (!o.iconSvg.empty()) SetWindowIcon(impl->window, o.iconSvg);
    impl->sdl = CreateWindowRenderer(impl->window, o.vsync);  // GPU, else the lightest path
    if (!impl->sdl) return fail("cannot make a renderer for the window");
  }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  impl->texts = std::make_unique<TextRenderer>(impl->sdl, impl->fonts);
  impl->replay = std::make_unique<FrameReplay>(impl->sdl);
  return std::unique_ptr<Renderer>(new Renderer(std::move(impl)));
}

bool Renderer::Draw(World& world, bool exact) {
  Impl& d = *impl_;
  if (!d.art || d.artRoot != world.assetsRoot()) {
    d.painter.reset();
    d.artRoot = world.assetsRoot();
    d.art = std::make_unique<ArtCache>(d.sdl, d.artRoot);
    d.painter = std::make_unique<ScenePainter>(*d.art, *d.texts, *d.replay);
    d.valid = false;
  }
  d.stats = {};
  d.fonts.RetryDue();
  if (d.fonts.generation() != d.shownFontGeneration) d.valid = false;
  d.shownFontGeneration = d.fonts.generation();
  // The canvas takes the output's shape first (a phone, a tablet, a resized window), so
  // the backgrounds and bars anchored to its edges reach the screen's edges.
  int outputW = 0, outputH = 0;
  d.OutputSize(outputW, outputH);
  world.SetCanvasSize(Viewport::CanvasFor(world.DesignCanvasSize(), outputW, outputH));
  Viewport viewport = d.CurrentViewport(world.CanvasSize());
  if ((outputW != d.insetsForWidth || outputH != d.insetsForHeight) && ReadOutputSafeInsets(d.insets)) {
    d.insetsForWidth = outputW;
    d.insetsForHeight = outputH;
  }
  world.SetSafeInsets(viewport.SafeInsets(d.insets));
  bool whole = exact || !d.valid || !SameViewport(viewport, d.viewport) || !SameColor(background, d.shownBackground) ||
               !SameColor(letterbox, d.shownLetterbox);
  d.viewport = viewport;
  d.art->BeginFrame(world, d.viewport, !exact && d.artOnWorker);  // art is rasterised ahead, not while painting
  d.painter->Record(world, d.viewport, exact, d.stats, d.next);
  if (d.stats.artRasterised > 0) {
    // A raster made during the walk may have pushed an older one out of the art cache,
    // one this frame recorded earlier: walk again, now that this frame's art is all made.
    int made = d.stats.artRasterised;
    d.stats = {};
    d.painter->Record(world, d.viewport, exact, d.stats, d.next);
    d.stats.artRasterised += made;
  }
  const PixelRect& canvasClip = d.painter->canvasClip();
  std::vector<PixelRect> regions;
  if (!whole) {
    regions = MergeRegions(ChangedRegions(d.shown, d.next, canvasClip), canvasClip);
    if (regions.empty()) {
      ++d.paint.framesSkipped;
      d.texts->EndFrame();
      return false;
    }
  }
  if (!d.BeginTarget()) whole = true;
  if (whole) {
    SDL_RenderSetClipRect(d.sdl, nullptr);
    SDL_SetRenderDrawBlendMode(d.sdl, SDL_BLENDMODE_NONE);
    SDL_FRect canvas{d.viewport.offsetX, d.viewport.offsetY, d.viewport.canvas.x * d.viewport.scale,
                     d.viewport.canvas.y * d.viewport.scale};
    // The bars, or the background where the canvas fills the output (its rounded edge
    // included); the canvas itself is painted below.
    Rgba8 clear = Bytes(canvas.x >= 0.5f || canvas.y >= 0.5f ? letterbox : background);
    SDL_SetRenderDrawColor(d.sdl, clear.r, clear.g, clear.b, 255);
    SDL_RenderClear(d.sdl);
    regions.assign(1, canvasClip);
  }
  int64_t framesDrawn = d.paint.framesDrawn + 1, framesSkipped = d.paint.framesSkipped;
  d.paint = {};
  d.paint.framesDrawn = framesDrawn;
  d.paint.framesSkipped = framesSkipped;
  d.paint.quadsOccluded = d.stats.quadsOccluded;
  d.paint.regions = static_cast<int>(regions.size());
  d.paint.outputPixels = static_cast<int64_t>(d.viewport.pixelWidth) * d.viewport.pixelHeight;
  for (const PixelRect& r : regions) {
    d.paint.regionPixels += Area(r);
    d.replay->Replay(d.next, r, Bytes(background), d.paint, exact);
  }
  d.EndTarget();
  std::swap(d.shown, d.next);
  d.valid = true;
  d.shownBackground = background;
  d.shownLetterbox = letterbox;
  d.texts->EndFrame();
  if (d.offscreen) SDL_RenderFlush(d.sdl);
  return true;
}

void Renderer::Present() {
  if (!impl_->offscreen) SDL_RenderPresent(impl_->sdl);
}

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
  Uint32 p = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch)[x];
  Uint8 r, g, b, a;
  SDL_GetRGBA(p, s->format, &r, &g, &b, &a);
  return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
}

bool Renderer::offscreen() const { return impl_->offscreen; }
Viewport Renderer::viewport() const { return impl_->viewport; }
const DrawStats& Renderer::stats() const { return impl_->stats; }
const PaintStats& Renderer::paintStats() const { return impl_->paint; }
void Renderer::Invalidate() { impl_->valid = false; }

FontLibrary& Renderer::fonts() { return impl_->fonts; }

void Renderer::ToggleFullscreen() {
  if (!impl_->window) return;
  const bool full = (SDL_GetWindowFlags(impl_->window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  if (SDL_SetWindowFullscreen(impl_->window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
    log::Warning(std::string("the window could not switch fullscreen: ") + SDL_GetError());
    return;
  }
  Invalidate();
}
bool Renderer::animating() const {
  // Rasters still on the worker: another frame shows them when they are ready.
  return (impl_->painter && impl_->painter->animating()) || (impl_->art && impl_->art->waiting());
}

bool Renderer::CaretRect(int& x, int& y, int& w, int& h) const {
  PixelRect r;
  if (!impl_->painter || !impl_->painter->caret(r)) return false;
  x = r.x, y = r.y, w = r.w, h = r.h;
  return true;
}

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
