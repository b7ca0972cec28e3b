// The game's own sound effects: which index holds which clip, and how each sounds.
#include "core/game_clips.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "platform/audio/recording_audio.h"
#include "platform/log/log.h"

namespace dg {
namespace {

int Peak(const std::vector<int16_t>& s) {
  int peak = 0;
  for (int16_t v : s) peak = std::max(peak, std::abs(static_cast<int>(v)));
  return peak;
}

double Seconds(const std::vector<int16_t>& s) { return static_cast<double>(s.size()) / kClipSampleRate; }

TEST(GameClips, OneClipPerIndexWithTheFanfareAtFive) {
  const std::vector<AudioClip> clips = GameClips();
  ASSERT_EQ(static_cast<int>(clips.size()), kAudioClipCount);
  EXPECT_EQ(clips[kClipPathStep].name, "path step");
  EXPECT_EQ(clips[kClipButton].name, "button");
  EXPECT_EQ(clips[kClipBoardDone].name, "board done");
  EXPECT_EQ(kClipBoardDone, 5);
}

TEST(GameClips, PlayedClipsSoundAndAreShortPlaceholdersAreSilent) {
  const std::vector<AudioClip> clips = GameClips();
  for (int clip : {kClipPathStep, kClipButton, kClipRefused, kClipBoardDone}) {
    const auto& s = clips[clip].samples;
    EXPECT_GT(Peak(s), 3000) << "clip " << clip;
    EXPECT_LT(Peak(s), 32767) << "clip " << clip << " clips at full scale";
    EXPECT_LE(Seconds(s), 1.0) << "clip " << clip;
    // Faded in and out: no click at either end.
    EXPECT_LT(std::abs(s.front()), 200) << "clip " << clip;
    EXPECT_LT(std::abs(s.back()), 200) << "clip " << clip;
  }
  for (int clip : {3, 4}) {
    const auto& s = clips[clip].samples;
    EXPECT_FALSE(s.empty()) << "clip " << clip;
    EXPECT_EQ(Peak(s), 0) << "clip " << clip;
  }
}

TEST(GameClips, StepAndClickAreBriefTheFanfareIsLonger) {
  const std::vector<AudioClip> clips = GameClips();
  EXPECT_LE(Seconds(clips[kClipPathStep].samples), 0.1);
  EXPECT_LE(Seconds(clips[kClipButton].samples), 0.05);
  EXPECT_GE(Seconds(clips[kClipBoardDone].samples), 0.5);
}

TEST(GameClips, AnIndexBeyondTheGamesClipsIsRefused) {
  LogCapture capture;
  RecordingAudio audio(kAudioClipCount);
  audio.PlayOnce(kAudioClipCount);
  audio.PlayOnce(kClipBoardDone);
  EXPECT_EQ(audio.played(), (std::vector<int>{kClipBoardDone}));
  EXPECT_EQ(capture.Count("audio: no clip 6 (clips are 0 to 5)"), 1);
}

}  // namespace
}  // namespace dg
