#include "platform/audio/clip_synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace dg {
namespace {

int Peak(const std::vector<int16_t>& s) {
  int peak = 0;
  for (int16_t v : s) peak = std::max(peak, std::abs(static_cast<int>(v)));
  return peak;
}

double Seconds(const std::vector<int16_t>& s) {
  return static_cast<double>(s.size()) / kClipSampleRate;
}

TEST(ClipSynth, PlayedClipsSoundAndAreShortPlaceholdersAreSilent) {
  for (int clip : {0, 1, 5}) {
    const auto s = SynthesiseClip(clip);
    EXPECT_GT(Peak(s), 3000) << "clip " << clip;
    EXPECT_LT(Peak(s), 32767) << "clip " << clip << " clips at full scale";
    EXPECT_LE(Seconds(s), 1.0) << "clip " << clip;
    // Faded in and out: no click at either end.
    EXPECT_LT(std::abs(s.front()), 200) << "clip " << clip;
    EXPECT_LT(std::abs(s.back()), 200) << "clip " << clip;
  }
  for (int clip : {2, 3, 4}) {
    const auto s = SynthesiseClip(clip);
    EXPECT_FALSE(s.empty()) << "clip " << clip;
    EXPECT_EQ(Peak(s), 0) << "clip " << clip;
  }
}

TEST(ClipSynth, StepAndClickAreBriefTheFanfareIsLonger) {
  EXPECT_LE(Seconds(SynthesiseClip(0)), 0.1);
  EXPECT_LE(Seconds(SynthesiseClip(1)), 0.05);
  EXPECT_GE(Seconds(SynthesiseClip(5)), 0.5);
}

TEST(ClipSynth, UnknownIndexGivesNothing) {
  EXPECT_TRUE(SynthesiseClip(6).empty());
  EXPECT_TRUE(SynthesiseClip(-1).empty());
}

TEST(ClipSynth, WavImageHasHeaderAndSamples) {
  const std::vector<int16_t> samples{0, 1, -1, 32767};
  const auto wav = MakeWav(samples, 22050);
  ASSERT_EQ(wav.size(), 44u + 8u);
  EXPECT_EQ(std::memcmp(wav.data(), "RIFF", 4), 0);
  EXPECT_EQ(std::memcmp(wav.data() + 8, "WAVE", 4), 0);
  EXPECT_EQ(std::memcmp(wav.data() + 36, "data", 4), 0);
  EXPECT_EQ(wav[24] | (wav[25] << 8) | (wav[26] << 16), 22050);
  EXPECT_EQ(wav[44 + 4], 0xff);  // -1, little-endian
  EXPECT_EQ(wav[44 + 5], 0xff);
  EXPECT_EQ(wav[44 + 6], 0xff);  // 32767
  EXPECT_EQ(wav[44 + 7], 0x7f);
}

}  // namespace
}  // namespace dg
