#include "platform/audio/mixer_audio_player.h"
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

TEST_F(MixerAudioPlayerTest, OpensTheDummyDeviceWithEveryClip) {
  MixerAudioPlayer audio;
  EXPECT_TRUE(audio.ready());
  EXPECT_FALSE(audio.muted());
  for (int clip = 0; clip < kAudioClipCount; ++clip) audio.PlayOnce(clip);
}

TEST_F(MixerAudioPlayerTest, EffectsOverlap) {
  MixerAudioPlayer audio;
  ASSERT_TRUE(audio.ready());
  // The fanfare lasts most of a second; the dummy device plays in real time, so both are
  // still sounding right after the second starts.
  audio.PlayOnce(kClipBoardDone);
  audio.PlayOnce(kClipBoardDone);
  EXPECT_GE(audio.ChannelsPlaying(), 2);
}

TEST_F(MixerAudioPlayerTest, MoreEffectsThanChannelsAreDroppedNotCut) {
  MixerAudioPlayer audio;
  ASSERT_TRUE(audio.ready());
  for (int i = 0; i < MixerAudioPlayer::kChannels + 8; ++i) audio.PlayOnce(kClipBoardDone);
  EXPECT_EQ(audio.ChannelsPlaying(), MixerAudioPlayer::kChannels);
}

TEST_F(MixerAudioPlayerTest, MutedPlaysStartNothing) {
  MixerAudioPlayer audio;
  ASSERT_TRUE(audio.ready());
  audio.SetMute(true);
  EXPECT_TRUE(audio.muted());
  audio.PlayOnce(kClipBoardDone);
  EXPECT_EQ(audio.ChannelsPlaying(), 0);
  audio.SetMute(false);
  audio.PlayOnce(kClipBoardDone);
  EXPECT_GE(audio.ChannelsPlaying(), 1);
}

TEST_F(MixerAudioPlayerTest, IndexOutsideTheClipsIsLoggedAndPlaysNothing) {
  MixerAudioPlayer audio;
  LogCapture capture;
  audio.PlayOnce(kAudioClipCount);
  EXPECT_EQ(capture.Count("audio: no clip 6"), 1);
  EXPECT_EQ(audio.ChannelsPlaying(), 0);
}

TEST_F(MixerAudioPlayerTest, WithoutADeviceItSaysSoOnceAndStaysSilent) {
  setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
  LogCapture capture;
  MixerAudioPlayer audio;
  EXPECT_FALSE(audio.ready());
  audio.PlayOnce(kClipButton);
  audio.SetMute(true);
  audio.PlayOnce(kClipBoardDone);
  EXPECT_TRUE(audio.muted());
  EXPECT_EQ(audio.ChannelsPlaying(), 0);
  EXPECT_EQ(capture.Lines().size(), 1u);
  EXPECT_EQ(capture.Count("sounds are off"), 1);
}

TEST_F(MixerAudioPlayerTest, PlayerCanBeMadeAgainAfterTheLastOneWent) {
  { MixerAudioPlayer first; }
  MixerAudioPlayer second;
  EXPECT_TRUE(second.ready());
  second.PlayOnce(kClipButton);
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
