#pragma once
// Ease curves: how a tween's progress maps to its value. Every curve takes the linear
// progress t in 0..1 and returns exactly 0 at t = 0 and exactly 1 at t = 1; between them
// some curves (OutBack, InOutFlash) overshoot past 1 for a while.
namespace dg {

enum class Ease {
  Linear,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InSine,
  OutSine,
  InOutSine,
  OutBack,     // runs about 10 % past the end, then settles back on it
  InOutFlash,  // the lucky-spin wheel: speeds up, flashes past the end, lands on it exactly
};

// The eased progress for linear progress t; t is clamped to 0..1 first.
float Evaluate(Ease ease, float t);

// "OutQuad" for Ease::OutQuad; for logs and test names.
const char* EaseName(Ease ease);

}  // namespace dg
