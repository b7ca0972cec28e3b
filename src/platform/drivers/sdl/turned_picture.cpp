/*
 * Turns one composed picture about its pivot in software and keeps each result as a texture. The
 * constructor measures how large a square the turned copies need; Prepare then fills the empty
 * places in copies_ a few at a time, with Turned working out the pixels. The composed surface is
 * read again for each new copy, so it lives until the destructor.
 */
#include "platform/drivers/sdl/turned_picture.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "platform/log/log.h"

namespace dg {

TurnedPicture::TurnedPicture(SDL_Renderer* renderer, SDL_Surface* composed, float pivotX, float pivotY,
                             uint64_t content)
    : renderer_(renderer),
      composed_(composed),
      pivotX_(pivotX),
      pivotY_(pivotY),
      content_(content),
      copies_(kAngles, nullptr) {
  // The copies need to hold what lies within the farthest visible pixel from the pivot.
  double reach = 0;
  const auto* pixels = static_cast<const Uint8*>(composed_->pixels);
  for (int y = 0; y < composed_->h; ++y) {
    const auto* row = reinterpret_cast<const Uint32*>(pixels + static_cast<size_t>(y) * composed_->pitch);
    for (int x = 0; x < composed_->w; ++x) {
      // Clear pixels do not count, so an empty border does not enlarge the copies.
      if ((row[x] >> 24) == 0) continue;
      double dx = std::max(std::abs(x - pivotX_), std::abs(x + 1 - pivotX_));
      double dy = std::max(std::abs(y - pivotY_), std::abs(y + 1 - pivotY_));
      reach = std::max(reach, dx * dx + dy * dy);
    }
  }
  // reach is a squared distance: a solid 100 x 100 picture with its pivot at 50, 50 gives 5000,
  // whose root 70.7 rounds up to 71, so side_ is 144.
  side_ = 2 * static_cast<int>(std::ceil(std::sqrt(reach))) + 2;
}

// Destroying an SDL renderer frees its textures too, so this object has to go before its renderer.
TurnedPicture::~TurnedPicture() {
  for (SDL_Texture* t : copies_)
    if (t) SDL_DestroyTexture(t);
  SDL_FreeSurface(composed_);
}

bool TurnedPicture::Prepare(int count) {
  for (int step = 0; step < kAngles && count > 0 && !failed_; ++step) {
    // The scan starts at angle 0 on each call; passing over finished copies lets a later call go
    // on where the last one stopped.
    if (copies_[static_cast<size_t>(step)]) continue;
    SDL_Surface* turned = Turned(360.0 * step / kAngles);
    SDL_Texture* texture = turned ? SDL_CreateTextureFromSurface(renderer_, turned) : nullptr;
    if (turned) SDL_FreeSurface(turned);
    if (!texture) {
      // The angles without a copy are drawn piece by piece, as without any.
      log::Warning(std::string("render: cannot make a turned picture of ") + std::to_string(side_) + " x " +
                   std::to_string(side_) + " pixels (" + SDL_GetError() + "); it is drawn piece by piece");
      failed_ = true;
      break;
    }
    copies_[static_cast<size_t>(step)] = texture;
    ++made_;
    --count;
  }
  return ready();
}

SDL_Surface* TurnedPicture::Turned(double degrees) const {
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, side_, side_, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!out) return nullptr;
  const double a = degrees * std::numbers::pi / 180.0;
  const float c = static_cast<float>(std::cos(a)), s = static_cast<float>(std::sin(a));
  const float centre = static_cast<float>(side_) / 2;
  const int w = composed_->w, h = composed_->h;
  const auto* src = static_cast<const Uint8*>(composed_->pixels);
  const int pitch = composed_->pitch;
  auto texel = [&](int x, int y) -> Uint32 {
    if (x < 0 || y < 0 || x >= w || y >= h) return 0;
    return reinterpret_cast<const Uint32*>(src + static_cast<size_t>(y) * pitch)[x];
  };
  for (int y = 0; y < side_; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) + static_cast<size_t>(y) * out->pitch);
    const float dy = static_cast<float>(y) + 0.5f - centre;
    for (int x = 0; x < side_; ++x) {
      // Where this pixel's centre comes from in the unturned picture (turned back).
      const float dx = static_cast<float>(x) + 0.5f - centre;
      // The offset from the centre is turned backwards: at 90 degrees a pixel 10 to the right of
      // the centre reads 10 above the pivot, which makes the turn clockwise. The final 0.5 moves
      // from pixel edges to pixel centres.
      const float sx = pivotX_ + dx * c + dy * s - 0.5f;
      const float sy = pivotY_ - dx * s + dy * c - 0.5f;
      const float fx = std::floor(sx), fy = std::floor(sy);
      const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
      // An index of -1 still counts, because the neighbour at 0 adds to the mix; texel gives 0 for
      // the side outside.
      if (x0 < -1 || y0 < -1 || x0 >= w || y0 >= h) {
        row[x] = 0;
        continue;
      }
      const float tx = sx - fx, ty = sy - fy;
      const Uint32 p[4] = {texel(x0, y0), texel(x0 + 1, y0), texel(x0, y0 + 1), texel(x0 + 1, y0 + 1)};
      const float k[4] = {(1 - tx) * (1 - ty), tx * (1 - ty), (1 - tx) * ty, tx * ty};
      // Mixed with colours multiplied by alpha, so a clear neighbour adds no dark fringe.
      float ch[4] = {0, 0, 0, 0};  // a, r, g, b
      for (int i = 0; i < 4; ++i) {
        ch[0] += k[i] * static_cast<float>(p[i] >> 24);
        ch[1] += k[i] * static_cast<float>((p[i] >> 16) & 0xff);
        ch[2] += k[i] * static_cast<float>((p[i] >> 8) & 0xff);
        ch[3] += k[i] * static_cast<float>(p[i] & 0xff);
      }
      // Such an alpha would round to 0, and leaving here also keeps the division below away from
      // zero.
      if (ch[0] < 0.5f) {
        row[x] = 0;
        continue;
      }
      // Back to straight alpha for drawing.
      const float unmul = 255.0f / ch[0];
      // With alpha 128 a multiplied red of 64 becomes 127.5, and the added half makes it 128.
      auto byte = [](float v) { return static_cast<Uint32>(std::clamp(v + 0.5f, 0.0f, 255.0f)); };
      row[x] = byte(ch[0]) << 24 | byte(ch[1] * unmul) << 16 | byte(ch[2] * unmul) << 8 | byte(ch[3] * unmul);
    }
  }
  return out;
}

}  // namespace dg
