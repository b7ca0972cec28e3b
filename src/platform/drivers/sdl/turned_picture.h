#pragma once
// A picture that turns as one piece (a wheel with its prizes on it), turned ahead of time
// at a fixed number of angles. SDL's software renderer turns a texture by making a turned
// copy of it on every draw, for every piece of the wheel; drawn from copies made ahead, a
// frame of the wheel turning is one plain copy of one prepared picture.
//
// The copies are made from the picture composed once, with its pixels' colours
// multiplied by their alpha (as blending onto a clear target leaves them), with smooth
// (bilinear) sampling, and kept with straight alpha, as every other texture is drawn.
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/paint/paint_sources.h"

namespace dg {

class TurnedPicture : public TurnedCopies {
 public:
  // `composed`: the picture unturned (ARGB8888, colours multiplied by alpha; taken over),
  // `pivotX/Y`: the point it turns about, in its pixels; `content`: what it shows.
  TurnedPicture(SDL_Renderer* renderer, SDL_Surface* composed, float pivotX, float pivotY, uint64_t content);
  ~TurnedPicture() override;
  TurnedPicture(const TurnedPicture&) = delete;
  TurnedPicture& operator=(const TurnedPicture&) = delete;

  uint64_t content() const override { return content_; }
  // Makes up to `count` of the copies not made yet; true once every one is made, or once
  // one could not be made (no memory: logged, and no more are tried).
  bool Prepare(int count) override;
  bool ready() const { return made_ == kAngles || failed_; }
  // The copy turned by `step` steps clockwise; nullptr while it is not made yet.
  void* Copy(int step) const override { return copies_[static_cast<size_t>(step)]; }
  // Every copy is a square of this side, the pivot at its centre.
  int side() const override { return side_; }
  size_t bytes() const { return static_cast<size_t>(made_) * side_ * side_ * 4; }

 private:
  SDL_Surface* Turned(double degrees) const;

  SDL_Renderer* renderer_;
  SDL_Surface* composed_;
  float pivotX_, pivotY_;
  uint64_t content_;
  int side_ = 0;
  int made_ = 0;
  bool failed_ = false;
  std::vector<SDL_Texture*> copies_;
};

}  // namespace dg
