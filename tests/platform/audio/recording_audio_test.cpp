/*
 * Drives the audio and haptics doubles and compares their records with the calls made. The audio
 * double keeps several views of one run: played() ignores muting, heard() leaves out muted plays,
 * and calls() puts plays, mutes and loop changes in one sequence.
 */
#include "platform/audio/recording_audio.h"

#include "platform/log/log.h"

#include <gtest/gtest.h>

namespace dg {
namespace {

TEST(RecordingAudio, KeepsPlaysAndMutesInOrder) {
  RecordingAudio audio(6);
  audio.PlayOnce(0);
  audio.PlayOnce(1);
  audio.SetMute(true);
  audio.PlayOnce(5);
  audio.SetMute(false);

  // Clip 5 was asked for while muted and is still listed: played() records requests, not sound.
  EXPECT_EQ(audio.played(), (std::vector<int>{0, 1, 5}));
  EXPECT_EQ(audio.muteHistory(), (std::vector<bool>{true, false}));
  EXPECT_EQ(audio.calls(), (std::vector<std::string>{"play 0", "play 1", "mute on", "play 5", "mute off"}));
  EXPECT_FALSE(audio.muted());
}

TEST(RecordingAudio, IndexOutsideTheClipsIsLoggedAndNotRecorded) {
  LogCapture capture;
  RecordingAudio audio(6);
  // With 6 clips the valid indices are 0 to 5, so 6 tests the first one past the end and -1 the
  // one before the start.
  audio.PlayOnce(6);
  audio.PlayOnce(-1);
  EXPECT_TRUE(audio.played().empty());
  EXPECT_EQ(capture.Count("audio: no clip 6 (clips are 0 to 5)"), 1);
  EXPECT_EQ(capture.Count("audio: no clip -1"), 1);
}

TEST(RecordingAudio, HeardLeavesOutWhatPlayedWhileMuted) {
  RecordingAudio audio(6);
  audio.PlayOnce(1);
  audio.SetMute(true);
  audio.PlayOnce(2);
  audio.SetMute(false);
  audio.PlayOnce(3);
  EXPECT_EQ(audio.played(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(audio.heard(), (std::vector<int>{1, 3}));
}

TEST(RecordingAudio, KeepsTheLoopAndListsOnlyLoopChanges) {
  LogCapture capture;
  RecordingAudio audio(6);
  EXPECT_EQ(audio.loopClip(), -1);
  audio.StopLoop();  // nothing loops yet: nothing to stop
  audio.PlayLoop(4);
  audio.PlayLoop(4);  // already looping: does not start over
  audio.PlayLoop(9);  // not a clip: the loop stays
  EXPECT_EQ(audio.loopClip(), 4);
  audio.SetMute(true);
  EXPECT_EQ(audio.loopClip(), 4) << "muting the effects leaves the loop alone";
  audio.PlayLoop(5);
  audio.StopLoop();
  EXPECT_EQ(audio.loopClip(), -1);
  // Seven loop calls leave three entries: the early stop, the repeated 4 and the invalid 9 changed
  // nothing. Moving from 4 to 5 needs no stop between them.
  EXPECT_EQ(audio.calls(), (std::vector<std::string>{"loop 4", "mute on", "loop 5", "loop stop"}));
  EXPECT_EQ(capture.Count("audio: no clip 9"), 1);
}

TEST(RecordingHaptics, CountsVibrations) {
  RecordingHaptics haptics;
  haptics.Vibrate();
  haptics.Vibrate();
  EXPECT_EQ(haptics.vibrations(), 2);
}

TEST(RecordingHaptics, SwitchedOffItVibratesNot) {
  RecordingHaptics haptics;
  haptics.SetEnabled(false);
  // A vibration asked for while switched off is dropped, not saved up: after switching on again
  // the count is 1, not 2.
  haptics.Vibrate();
  EXPECT_EQ(haptics.vibrations(), 0);
  haptics.SetEnabled(true);
  haptics.Vibrate();
  EXPECT_EQ(haptics.vibrations(), 1);
}

}  // namespace
}  // namespace dg
