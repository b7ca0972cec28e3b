/*
 * Replays a recorded list of paint commands through SDL's renderer, one region of the output at a
 * time. Replay finds the last command that hides the whole region, then draws forward from it in
 * recorded order, passing partly opaque pictures to SplitCopy and turned ones to TurnedCopy. Turn
 * goes through Compose, which runs the same Replay on a temporary clear texture and reads the
 * pixels back. Blend, tint and scale modes stay set on SDL's textures, so Replay sets the first
 * two afresh and TurnedCopy puts the third back.
 */
#include "platform/drivers/sdl/frame_replay.h"

#include <cstring>
#include <vector>

#include "platform/drivers/sdl/turned_picture.h"

namespace dg {
namespace {

// The SDL texture a command is drawn from (the art cache, the text renderer and the turned
// pictures hand out SDL textures).
SDL_Texture* Texture(const PaintCommand& c) { return static_cast<SDL_Texture*>(c.texture); }

}  // namespace

// The flag is read once; if SDL cannot describe the renderer, it counts as not software and turned
// copies stay smooth.
FrameReplay::FrameReplay(SDL_Renderer* renderer) : renderer_(renderer) {
  SDL_RendererInfo info{};
  software_ = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

void FrameReplay::TurnedCopy(const PaintCommand& c, bool exact) {
  // The software renderer turns the whole texture into a scratch surface for every turned
  // copy; smoothing it costs twice the time, and something turning (a wheel, a sway) does
  // not show the difference. Still pictures and screenshots keep the smooth turn.
  bool rough = software_ && !exact;
  if (rough) SDL_SetTextureScaleMode(Texture(c), SDL_ScaleModeNearest);
  SDL_Texture* texture = Texture(c);
  const SDL_Rect src = ToSdl(c.src);
  const SDL_FRect dst = ToSdl(c.dst);
  SDL_RenderCopyExF(renderer_, texture, c.hasSrc ? &src : nullptr, &dst, c.angle, nullptr,
                    c.mirrored ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE);
  // The scale mode stays on the texture, which other commands may share, so without this later
  // copies would be drawn rough too.
  if (rough) SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
}

// Expects Replay to have counted the picture's visible pixels as blended. On false neither the
// texture nor the stats have changed, so Replay can still draw the picture whole.
bool FrameReplay::SplitCopy(const PaintCommand& c, const PixelRect& clip, PaintStats& stats) {
  // Only a raster drawn texel for pixel splits cleanly: scaled, its pieces would not meet.
  int tw = 0, th = 0;
  SDL_Texture* texture = Texture(c);
  SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
  const PixelRect d{static_cast<int>(c.dst.x), static_cast<int>(c.dst.y), static_cast<int>(c.dst.w),
                    static_cast<int>(c.dst.h)};
  if (c.hasSrc || tw != d.w || th != d.h || !Contains(d, c.cover)) return false;
  // The opaque middle unblended, the four edges around it blended.
  const PixelRect& m = c.cover;
  // The pieces tile the picture without overlap, or the edges would be blended twice. For a
  // 100x100 picture at (0,0) with cover {10,10,80,80} they are the middle, two strips of 100x10
  // and two of 10x80: 6400 + 2000 + 1600 = 10000 pixels.
  const PixelRect pieces[5] = {m,
                               {d.x, d.y, d.w, m.y - d.y},
                               {d.x, m.y + m.h, d.w, d.y + d.h - m.y - m.h},
                               {d.x, m.y, m.x - d.x, m.h},
                               {m.x + m.w, m.y, d.x + d.w - m.x - m.w, m.h}};
  for (int i = 0; i < 5; ++i) {
    const PixelRect& p = pieces[i];
    if (Area(IntersectRects(p, clip)) == 0) continue;
    SDL_SetTextureBlendMode(texture, i == 0 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    const SDL_Rect src{p.x - d.x, p.y - d.y, p.w, p.h};
    const SDL_Rect piece = ToSdl(p);
    SDL_RenderCopy(renderer_, texture, &src, &piece);
  }
  // Only the middle's visible part moves from one counter to the other; their sum stays the same.
  int64_t middle = Area(IntersectRects(m, clip));
  stats.pixelsBlended -= middle;
  stats.pixelsOpaque += middle;
  return true;
}

void FrameReplay::Replay(const PaintList& list, const PixelRect& region, Rgba8 background, PaintStats& stats,
                         bool exact, bool fill) {
  const auto& commands = list.commands();
  // Start at the last opaque command that covers the whole region: nothing before it shows.
  size_t first = commands.size();
  while (first > 0 && !Contains(commands[first - 1].cover, region)) --first;
  // Here `first` is one past the covering command, or 0 when there is none: if command 3 covers
  // the region, the search stops at 4 and the step back below starts drawing at 3.
  if (first == 0 && fill) {
    const SDL_Rect whole = ToSdl(region);
    SDL_RenderSetClipRect(renderer_, &whole);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, background.r, background.g, background.b, 255);
    SDL_RenderFillRect(renderer_, &whole);
  } else if (first > 0) {
    --first;
  }
  // A width of -1 matches no real clip, so the first command drawn sets its own; after that SDL is
  // told only of changes.
  SDL_Rect clip{-1, -1, -1, -1};
  auto setClip = [&](const PixelRect& want) {
    if (want.x == clip.x && want.y == clip.y && want.w == clip.w && want.h == clip.h) return;
    clip = ToSdl(want);
    SDL_RenderSetClipRect(renderer_, &clip);
  };
  std::vector<SDL_FRect>& fills = fills_;  // plain shapes of one colour in a row, sent as one batch
  for (size_t i = first; i < commands.size(); ++i) {
    const PaintCommand& c = commands[i];
    PixelRect touched = IntersectRects(c.bounds, region);
    if (Area(touched) == 0) continue;
    setClip(IntersectRects(c.clip, region));
    ++stats.quadsDrawn;
    (c.opaque ? stats.pixelsOpaque : stats.pixelsBlended) += Area(touched);
    SDL_BlendMode blend = c.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
    switch (c.kind) {
      case PaintCommand::Kind::Fill: {
        fills.assign(1, ToSdl(c.dst));
        // Later shapes of the same colour, look and clip join this one's batch.
        while (i + 1 < commands.size()) {
          const PaintCommand& n = commands[i + 1];
          PixelRect nt = IntersectRects(n.bounds, region);
          // One SDL call draws the batch with the first shape's clip, colour and blend mode, so a
          // difference in any of them ends it. Only neighbours join, which keeps the paint order.
          if (n.kind != PaintCommand::Kind::Fill || n.opaque != c.opaque || n.clip.x != c.clip.x ||
              n.clip.y != c.clip.y || n.clip.w != c.clip.w || n.clip.h != c.clip.h ||
              std::memcmp(&n.color, &c.color, sizeof c.color) != 0)
            break;
          ++i;
          // A shape outside the region is passed over without ending the batch.
          if (Area(nt) == 0) continue;
          fills.push_back(ToSdl(n.dst));
          ++stats.quadsDrawn;
          (n.opaque ? stats.pixelsOpaque : stats.pixelsBlended) += Area(nt);
        }
        SDL_SetRenderDrawBlendMode(renderer_, blend);
        SDL_SetRenderDrawColor(renderer_, c.color.r, c.color.g, c.color.b, c.color.a);
        SDL_RenderFillRectsF(renderer_, fills.data(), static_cast<int>(fills.size()));
        break;
      }
      case PaintCommand::Kind::Copy:
      case PaintCommand::Kind::CopyEx: {
        SDL_Texture* texture = Texture(c);
        // The tint is set for each copy, and before SplitCopy, whose pieces are drawn with it.
        SDL_SetTextureColorMod(texture, c.color.r, c.color.g, c.color.b);
        SDL_SetTextureAlphaMod(texture, c.color.a);
        if (c.kind == PaintCommand::Kind::Copy && !c.opaque && Area(c.cover) > 0 &&
            SplitCopy(c, IntersectRects(c.clip, region), stats))
          break;
        SDL_SetTextureBlendMode(texture, blend);
        if (c.kind == PaintCommand::Kind::Copy) {
          const SDL_Rect src = ToSdl(c.src);
          const SDL_FRect dst = ToSdl(c.dst);
          SDL_RenderCopyF(renderer_, texture, c.hasSrc ? &src : nullptr, &dst);
        } else {
          TurnedCopy(c, exact);
          ++stats.quadsTurned;
        }
        break;
      }
      case PaintCommand::Kind::Geometry: {
        SDL_Texture* texture = Texture(c);
        if (texture) {
          // The vertices carry the colours here, so a tint left by an earlier copy of the same
          // texture is reset. Without a texture SDL blends by the renderer's draw mode instead.
          SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
          SDL_SetTextureColorMod(texture, 255, 255, 255);
          SDL_SetTextureAlphaMod(texture, 255);
        } else {
          SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        }
        const FrameVertex* v = list.vertices(c);
        vertices_.resize(c.vertexCount);
        for (uint32_t k = 0; k < c.vertexCount; ++k)
          vertices_[k] = {{v[k].position.x, v[k].position.y}, ToSdl(v[k].color), {v[k].texCoord.x, v[k].texCoord.y}};
        SDL_RenderGeometry(renderer_, texture, vertices_.data(), static_cast<int>(c.vertexCount), list.indices(c),
                           static_cast<int>(c.indexCount));
        break;
      }
    }
  }
  // A clip left behind would cut whatever is drawn next on the same target.
  SDL_RenderSetClipRect(renderer_, nullptr);
}

std::unique_ptr<TurnedCopies> FrameReplay::Turn(const PaintList& layer, const PixelRect& box, float pivotX,
                                                float pivotY, uint64_t content, bool exact) {
  SDL_Surface* composed = Compose(layer, box, exact);
  if (!composed) return nullptr;
  return std::make_unique<TurnedPicture>(renderer_, composed, pivotX, pivotY, content);
}

// The caller owns the returned surface, which has the size of `box`. The target texture is as
// large as the output, since the commands hold output coordinates and are drawn without an offset.
SDL_Surface* FrameReplay::Compose(const PaintList& layer, const PixelRect& box, bool exact) {
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) return nullptr;
  SDL_Texture* target = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
  if (!target) return nullptr;
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, box.w, box.h, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Texture* saved = SDL_GetRenderTarget(renderer_);
  bool ok = out && SDL_SetRenderTarget(renderer_, target) == 0;
  if (ok) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
    SDL_RenderClear(renderer_);
    PaintStats ignored;
    // With `fill` false the clear pixels stay under the layer. Blending over them multiplies
    // colour by alpha: a red of 200 at alpha 128 is stored as about 100.
    Replay(layer, box, {0, 0, 0, 0}, ignored, exact, false);
    const SDL_Rect read = ToSdl(box);
    ok = SDL_RenderReadPixels(renderer_, &read, SDL_PIXELFORMAT_ARGB8888, out->pixels, out->pitch) == 0;
  }
  // The earlier target comes back on failure too, and before the temporary texture is destroyed.
  SDL_SetRenderTarget(renderer_, saved);
  SDL_DestroyTexture(target);
  if (!ok && out) {
    SDL_FreeSurface(out);
    out = nullptr;
  }
  return out;
}

}  // namespace dg
