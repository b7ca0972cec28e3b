#include "platform/engine/ease.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace dg {
namespace {

struct EaseCase {
  Ease ease;
  bool monotonic;
};

const std::vector<EaseCase> kEases = {
    {Ease::Linear, true},  {Ease::InQuad, true},    {Ease::OutQuad, true},    {Ease::InOutQuad, true},
    {Ease::InCubic, true}, {Ease::OutCubic, true},  {Ease::InOutCubic, true}, {Ease::InSine, true},
    {Ease::OutSine, true}, {Ease::InOutSine, true}, {Ease::OutBack, false},   {Ease::InOutFlash, false},
};

constexpr int kSamples = 2000;

TEST(EaseTest, EveryCurveStartsAtZeroAndEndsExactlyOnOne) {
  for (const EaseCase& c : kEases) {
    SCOPED_TRACE(EaseName(c.ease));
    EXPECT_EQ(Evaluate(c.ease, 0.0f), 0.0f);
    EXPECT_EQ(Evaluate(c.ease, 1.0f), 1.0f);
    // Out of range progress is clamped, never extrapolated.
    EXPECT_EQ(Evaluate(c.ease, -0.5f), 0.0f);
    EXPECT_EQ(Evaluate(c.ease, 1.5f), 1.0f);
    EXPECT_EQ(Evaluate(c.ease, std::nanf("")), 0.0f);
  }
}

TEST(EaseTest, MonotonicCurvesNeverTurnBackAndStayInRange) {
  for (const EaseCase& c : kEases) {
    if (!c.monotonic) continue;
    SCOPED_TRACE(EaseName(c.ease));
    float previous = 0;
    for (int i = 1; i <= kSamples; ++i) {
      float v = Evaluate(c.ease, static_cast<float>(i) / kSamples);
      ASSERT_GE(v, previous) << "at sample " << i;
      ASSERT_LE(v, 1.0f);
      previous = v;
    }
  }
}

TEST(EaseTest, CurvesAreContinuous) {
  // No curve may jump: a wheel or an icon never teleports between two close frames.
  for (const EaseCase& c : kEases) {
    SCOPED_TRACE(EaseName(c.ease));
    float previous = Evaluate(c.ease, 0.0f);
    for (int i = 1; i <= kSamples; ++i) {
      float v = Evaluate(c.ease, static_cast<float>(i) / kSamples);
      ASSERT_LT(std::fabs(v - previous), 0.005f) << "at sample " << i;
      previous = v;
    }
  }
}

TEST(EaseTest, InOutCurvesPassTheMiddleHalfway) {
  for (Ease e : {Ease::Linear, Ease::InOutQuad, Ease::InOutCubic, Ease::InOutSine})
    EXPECT_NEAR(Evaluate(e, 0.5f), 0.5f, 1e-6f) << EaseName(e);
  // In-curves lag behind linear progress, out-curves lead it.
  for (Ease e : {Ease::InQuad, Ease::InCubic, Ease::InSine}) EXPECT_LT(Evaluate(e, 0.3f), 0.3f) << EaseName(e);
  for (Ease e : {Ease::OutQuad, Ease::OutCubic, Ease::OutSine}) EXPECT_GT(Evaluate(e, 0.3f), 0.3f) << EaseName(e);
}

float Peak(Ease e, float from, float to) {
  float peak = -1;
  for (int i = 0; i <= kSamples; ++i) peak = std::max(peak, Evaluate(e, from + (to - from) * i / kSamples));
  return peak;
}

TEST(EaseTest, OutBackOvershootsThenSettles) {
  float peak = Peak(Ease::OutBack, 0, 1);
  EXPECT_GT(peak, 1.05f);
  EXPECT_LT(peak, 1.15f);
  EXPECT_NEAR(Evaluate(Ease::OutBack, 0.999f), 1.0f, 0.01f);
}

TEST(EaseTest, InOutFlashStartsSlowFlashesPastTheEndAndLandsOnIt) {
  EXPECT_LT(Evaluate(Ease::InOutFlash, 0.1f), 0.1f);  // slow start
  EXPECT_LT(Peak(Ease::InOutFlash, 0, 0.5f), 1.0f);   // no flash in the first half
  float peak = Peak(Ease::InOutFlash, 0.5f, 1.0f);
  EXPECT_GT(peak, 1.03f);
  EXPECT_LT(peak, 1.08f);
  EXPECT_NEAR(Evaluate(Ease::InOutFlash, 0.999f), 1.0f, 1e-3f);  // settled before the end
  // Rising all the way up to the flash: the wheel never turns backwards while speeding up.
  float previous = 0;
  for (int i = 1; i <= kSamples * 3 / 4; ++i) {
    float v = Evaluate(Ease::InOutFlash, static_cast<float>(i) / kSamples);
    ASSERT_GE(v, previous) << "at sample " << i;
    previous = v;
  }
}

}  // namespace
}  // namespace dg
