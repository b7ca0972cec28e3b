// The game's own sound effects: which index holds which clip, and how each sounds.
#include "core/game_clips.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/audio/recording_audio.h"
#include "platform/log/log.h"
#include "support/sample_measures.h"

namespace dg {
namespace {

using testing::Peak;
using testing::Seconds;

// The constants are used as indices into the vector, so a clip inserted or moved in GameClips()
// without its constant shows up here as a wrong name. The last check fixes the number 5 itself.
TEST(GameClips, OneClipPerIndexWithTheFanfareAtFive) {
  const std::vector<AudioClip> clips = GameClips();
  ASSERT_EQ(static_cast<int>(clips.size()), kAudioClipCount);
  EXPECT_EQ(clips[kClipPathStep].name, "path step");
  EXPECT_EQ(clips[kClipButton].name, "button");
  EXPECT_EQ(clips[kClipBoardDone].name, "board done");
  EXPECT_EQ(kClipBoardDone, 5);
}

// The bounds are in 16-bit sample units, where 32767 is the highest value. A peak there suggests a
// wave cut off at the top, and one below 3000 would be too faint.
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
  // These two indices hold silence of some length, so playing them is valid but inaudible.
  for (int clip : {3, 4}) {
    const auto& s = clips[clip].samples;
    EXPECT_FALSE(s.empty()) << "clip " << clip;
    EXPECT_EQ(Peak(s), 0) << "clip " << clip;
  }
}

// The limits follow the use: a wheel tick may last 0.03 seconds, an upgrade 0.6. Music gets its
// own checks, as it repeats: its last sample meets its first, so both must lie near zero.
TEST(GameClips, EveryGameEventHasAnAudibleCleanClipAndTheLoopIsLongAndQuiet) {
  const std::vector<AudioClip> clips = GameClips();
  struct Case {
    int clip;
    const char* name;
    double maxSeconds;
  };
  for (const Case& c :
       {Case{kClipClaim, "claim", 0.5}, Case{kClipCoin, "coin", 0.2}, Case{kClipUpgrade, "upgrade", 0.6},
        Case{kClipWheelTick, "wheel tick", 0.03}, Case{kClipTip, "tip", 0.4}}) {
    const auto& s = clips[c.clip].samples;
    EXPECT_EQ(clips[c.clip].name, c.name);
    EXPECT_GT(Peak(s), 3000) << c.name;
    EXPECT_LE(Seconds(s), c.maxSeconds) << c.name;
    EXPECT_LT(std::abs(s.front()), 200) << c.name;
    EXPECT_LT(std::abs(s.back()), 200) << c.name;
  }
  const auto& music = clips[kClipMusic].samples;
  EXPECT_EQ(clips[kClipMusic].name, "music");
  EXPECT_GE(Seconds(music), 8.0) << "a loop that repeats every few seconds wears on the ear";
  EXPECT_GT(Peak(music), 1000);
  EXPECT_LT(Peak(music), Peak(clips[kClipButton].samples)) << "the music sits under the effects";
  EXPECT_LT(std::abs(music.front()), 50);
  EXPECT_LT(std::abs(music.back()), 50) << "the loop's seam must not click";
}

// The 0.5 is a lower bound here, and together with the 1.0 above it holds the fanfare between half
// a second and one second.
TEST(GameClips, StepAndClickAreBriefTheFanfareIsLonger) {
  const std::vector<AudioClip> clips = GameClips();
  EXPECT_LE(Seconds(clips[kClipPathStep].samples), 0.1);
  EXPECT_LE(Seconds(clips[kClipButton].samples), 0.05);
  EXPECT_GE(Seconds(clips[kClipBoardDone].samples), 0.5);
}

// The count is one past the last valid index. The refused call must log once and record nothing,
// and the valid call after it must still play.
TEST(GameClips, AnIndexBeyondTheGamesClipsIsRefused) {
  LogCapture capture;
  RecordingAudio audio(kAudioClipCount);
  audio.PlayOnce(kAudioClipCount);
  audio.PlayOnce(kClipBoardDone);
  EXPECT_EQ(audio.played(), (std::vector<int>{kClipBoardDone}));
  EXPECT_EQ(capture.Count("audio: no clip " + std::to_string(kAudioClipCount) + " (clips are 0 to " +
                          std::to_string(kAudioClipCount - 1) + ")"),
            1);
}

}  // namespace
}  // namespace dg
