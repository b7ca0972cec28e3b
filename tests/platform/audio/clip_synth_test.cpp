/*
 * Builds short clips from note lists and checks length, loudness and edges on the samples
 * themselves, then checks the byte layout of a WAV image made from four known samples.
 */
#include "platform/audio/clip_synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "support/sample_measures.h"

namespace dg {
namespace {

using testing::Peak;
using testing::Seconds;

TEST(ClipSynth, NotesFollowEachOtherFadedInAndOut) {
  // The lengths add up: 0.1 + 0.05 + 0.1 = 0.25 s. The middle entry has frequency 0, which makes
  // it a rest, from 0.1 s to 0.15 s.
  const auto s = SynthesiseNotes({{440.0, 0.1, 0.0}, {0.0, 0.05, 0.0}, {880.0, 0.1, 10.0}}, 0.5);
  EXPECT_NEAR(Seconds(s), 0.25, 0.001);
  EXPECT_GT(Peak(s), 3000);
  EXPECT_LE(Peak(s), 0.5 * 32767 + 1) << "the level bounds the loudest sample";
  EXPECT_LT(std::abs(s.front()), 200);
  EXPECT_LT(std::abs(s.back()), 200);
  // The rest between the notes is quiet.
  const size_t restMiddle = static_cast<size_t>(0.125 * kClipSampleRate);
  EXPECT_EQ(s[restMiddle], 0);
  EXPECT_TRUE(SynthesiseNotes({}, 0.5).empty());
}

TEST(ClipSynth, SilenceIsQuietAndAsLongAsAsked) {
  const auto s = Silence(0.01);
  EXPECT_EQ(s.size(), static_cast<size_t>(kClipSampleRate / 100));
  EXPECT_EQ(Peak(s), 0);
}

TEST(ClipSynth, WavImageHasHeaderAndSamples) {
  const std::vector<int16_t> samples{0, 1, -1, 32767};
  const auto wav = MakeWav(samples, 22050);
  ASSERT_EQ(wav.size(), 44u + 8u);
  EXPECT_EQ(std::memcmp(wav.data(), "RIFF", 4), 0);
  EXPECT_EQ(std::memcmp(wav.data() + 8, "WAVE", 4), 0);
  EXPECT_EQ(std::memcmp(wav.data() + 36, "data", 4), 0);
  // The rate is stored low byte first: 22050 is 0x5622, so byte 24 holds 0x22 and byte 25 holds
  // 0x56.
  EXPECT_EQ(wav[24] | (wav[25] << 8) | (wav[26] << 16), 22050);
  EXPECT_EQ(wav[44 + 4], 0xff);  // -1, little-endian
  EXPECT_EQ(wav[44 + 5], 0xff);
  EXPECT_EQ(wav[44 + 6], 0xff);  // 32767
  EXPECT_EQ(wav[44 + 7], 0x7f);
}

}  // namespace
}  // namespace dg
