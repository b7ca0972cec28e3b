#include "platform/engine/ease.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace dg {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

float InOutCubic(float t) {
  if (t < 0.5f) return 4 * t * t * t;
  float u = -2 * t + 2;
  return 1 - u * u * u / 2;
}

// How far OutBack runs past its end before it turns back (about 10 %).
constexpr float kBackOvershoot = 1.70158f;

// InOutFlash, the wheel's curve, in two parts:
//   main(t)  = InOutCubic(min(1, t / 0.8))   a slow start, a fast middle, at rest on 1 from 0.8
//   flash(t) = 0.05 * sin²(π (t − 0.55) / 0.45) for t in 0.55..1, else 0
//   f(t)     = main(t) + flash(t)
// The flash is a smooth bump that lifts the curve about 5 % past the end around t ≈ 0.78
// (the wheel swings past its segment) and fades to nothing at t = 1, so the curve lands
// on 1 exactly and the wheel stops on its target angle. Both parts have zero slope where
// they join, so the wheel never jerks.
constexpr float kFlashMainEnd = 0.8f;
constexpr float kFlashStart = 0.55f;
constexpr float kFlashHeight = 0.05f;

float InOutFlash(float t) {
  float value = InOutCubic(std::min(1.0f, t / kFlashMainEnd));
  if (t > kFlashStart) {
    float s = std::sin(kPi * (t - kFlashStart) / (1 - kFlashStart));
    value += kFlashHeight * s * s;
  }
  return value;
}

}  // namespace

float Evaluate(Ease ease, float t) {
  // The ends are exact whatever the curve's arithmetic gives there.
  if (!(t > 0)) return 0;
  if (t >= 1) return 1;
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return t * (2 - t);
    case Ease::InOutQuad: {
      if (t < 0.5f) return 2 * t * t;
      float u = -2 * t + 2;
      return 1 - u * u / 2;
    }
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: {
      float u = 1 - t;
      return 1 - u * u * u;
    }
    case Ease::InOutCubic: return InOutCubic(t);
    case Ease::InSine: return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine: return std::sin(t * kPi / 2);
    case Ease::InOutSine: return (1 - std::cos(kPi * t)) / 2;
    case Ease::OutBack: {
      float u = t - 1;
      return 1 + (kBackOvershoot + 1) * u * u * u + kBackOvershoot * u * u;
    }
    case Ease::InOutFlash: return InOutFlash(t);
  }
  return t;
}

const char* EaseName(Ease ease) {
  switch (ease) {
    case Ease::Linear: return "Linear";
    case Ease::InQuad: return "InQuad";
    case Ease::OutQuad: return "OutQuad";
    case Ease::InOutQuad: return "InOutQuad";
    case Ease::InCubic: return "InCubic";
    case Ease::OutCubic: return "OutCubic";
    case Ease::InOutCubic: return "InOutCubic";
    case Ease::InSine: return "InSine";
    case Ease::OutSine: return "OutSine";
    case Ease::InOutSine: return "InOutSine";
    case Ease::OutBack: return "OutBack";
    case Ease::InOutFlash: return "InOutFlash";
  }
  return "?";
}

}  // namespace dg
