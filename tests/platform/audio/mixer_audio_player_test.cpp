#include "platform/audio/mixer_audio_player.h"
#include "platform/audio/clip_synth.h"
#include "platform/audio/sdl_haptics.h"

#include "platform/log/log.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace dg {
namespace {

// The real players on SDL's dummy audio driver: no sound card needed, but the whole path
// (device, channels, synthesised clips) runs.
class MixerAudioPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }
};

// A blip (0), a click and a long tune (most of a second), as a program would hand them over.
constexpr int kClick = 1;
constexpr int kTune = 2;
const std::vector<AudioClip>& Clips() {
  static const std::vector<AudioClip> clips = {
      {"blip", SynthesiseNotes({{880.0, 0.06, 40.0}}, 0.35)},
      {"click", SynthesiseNotes({{1760.0, 0.025, 120.0}}, 0.4)},
      {"tune", SynthesiseNotes({{523.25, 0.3, 6.0}, {783.99, 0.5, 4.0}}, 0.3)},
  };
  return clips;
}

TEST_F(MixerAudioPlayerTest, OpensTheDummyDeviceWithEveryClip) {
  MixerAudioPlayer audio(Clips());
  EXPECT_TRUE(audio.ready());
  EXPECT_FALSE(audio.muted());
  for (int clip = 0; clip < static_cast<int>(Clips().size()); ++clip) audio.PlayOnce(clip);
}

TEST_F(MixerAudioPlayerTest, EffectsOverlap) {
  MixerAudioPlayer audio(Clips());
  ASSERT_TRUE(audio.ready());
  // The tune lasts most of a second; the dummy device plays in real time, so both are
  // still sounding right after the second starts.
  audio.PlayOnce(kTune);
  audio.PlayOnce(kTune);
  EXPECT_GE(audio.ChannelsPlaying(), 2);
}

TEST_F(MixerAudioPlayerTest, MoreEffectsThanChannelsAreDroppedNotCut) {
  MixerAudioPlayer audio(Clips());
  ASSERT_TRUE(audio.ready());
  for (int i = 0; i < MixerAudioPlayer::kChannels + 8; ++i) audio.PlayOnce(kTune);
  EXPECT_EQ(audio.ChannelsPlaying(), MixerAudioPlayer::kChannels);
}

TEST_F(MixerAudioPlayerTest, MutedPlaysStartNothing) {
  MixerAudioPlayer audio(Clips());
  ASSERT_TRUE(audio.ready());
  audio.SetMute(true);
  EXPECT_TRUE(audio.muted());
  audio.PlayOnce(kTune);
  EXPECT_EQ(audio.ChannelsPlaying(), 0);
  audio.SetMute(false);
  audio.PlayOnce(kTune);
  EXPECT_GE(audio.ChannelsPlaying(), 1);
}

TEST_F(MixerAudioPlayerTest, TheLoopHasItsOwnChannelAndMutingTheEffectsLeavesIt) {
  MixerAudioPlayer audio(Clips());
  ASSERT_TRUE(audio.ready());
  audio.PlayLoop(kTune);
  EXPECT_EQ(audio.loopClip(), kTune);
  EXPECT_EQ(audio.ChannelsPlaying(), 1);
  // Every effect channel full: the loop still plays beside them.
  for (int i = 0; i < MixerAudioPlayer::kChannels + 2; ++i) audio.PlayOnce(kTune);
  EXPECT_EQ(audio.ChannelsPlaying(), MixerAudioPlayer::kChannels + 1);
  audio.SetMute(true);
  audio.PlayLoop(kTune);  // the same clip again: keeps playing, not started over
  EXPECT_EQ(audio.loopClip(), kTune);
  audio.StopLoop();
  EXPECT_EQ(audio.loopClip(), -1);
  EXPECT_EQ(audio.ChannelsPlaying(), MixerAudioPlayer::kChannels);
}

TEST_F(MixerAudioPlayerTest, IndexOutsideTheClipsIsLoggedAndPlaysNothing) {
  MixerAudioPlayer audio(Clips());
  LogCapture capture;
  audio.PlayOnce(3);
  EXPECT_EQ(capture.Count("audio: no clip 3 (clips are 0 to 2)"), 1);
  EXPECT_EQ(audio.ChannelsPlaying(), 0);
}

TEST_F(MixerAudioPlayerTest, WithoutADeviceItSaysSoOnceAndStaysSilent) {
  setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
  LogCapture capture;
  MixerAudioPlayer audio(Clips());
  EXPECT_FALSE(audio.ready());
  audio.PlayOnce(kClick);
  audio.SetMute(true);
  audio.PlayOnce(kTune);
  EXPECT_TRUE(audio.muted());
  EXPECT_EQ(audio.ChannelsPlaying(), 0);
  EXPECT_EQ(capture.Lines().size(), 1u);
  EXPECT_EQ(capture.Count("sounds are off"), 1);
}

TEST_F(MixerAudioPlayerTest, PlayerCanBeMadeAgainAfterTheLastOneWent) {
  { MixerAudioPlayer first(Clips()); }
  MixerAudioPlayer second(Clips());
  EXPECT_TRUE(second.ready());
  second.PlayOnce(kClick);
}

TEST(SdlHaptics, VibratesOrDoesNothingWithOneLogLine) {
  LogCapture capture;
  SdlHaptics haptics;
  haptics.Vibrate();
  haptics.Vibrate();
  // A build machine has no rumble device: one line saying vibration is off, then quiet.
  if (!haptics.ready()) {
    EXPECT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Count("vibration is off"), 1);
  }
}

}  // namespace
}  // namespace dg
