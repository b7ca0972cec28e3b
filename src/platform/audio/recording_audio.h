#pragma once
// Audio and haptics for tests: they play nothing and keep what was asked of them.
#include "platform/audio/audio_player.h"
#include "platform/audio/haptics.h"

#include <string>
#include <vector>

namespace dg {

class RecordingAudio final : public AudioPlayer {
 public:
  // A player of `clipCount` clips (indices 0 .. clipCount-1).
  explicit RecordingAudio(int clipCount) : clipCount_(clipCount) {}

  void PlayOnce(int clipIndex) override;
  void SetMute(bool muted) override;
  bool muted() const override { return muted_; }
  void PlayLoop(int clipIndex) override;
  void StopLoop() override;
  int loopClip() const override { return loop_; }
  bool hasDevice() const override { return hasDevice_; }
  // A machine without a sound device (on by default: there is one).
  void SetHasDevice(bool hasDevice) { hasDevice_ = hasDevice; }

  // Every valid PlayOnce, in order (also those made while muted).
  const std::vector<int>& played() const { return played_; }
  // The valid PlayOnce calls made while not muted: what a player would have heard.
  const std::vector<int>& heard() const { return heard_; }
  // Every SetMute, in order.
  const std::vector<bool>& muteHistory() const { return muteHistory_; }
  // Plays, mutes and loops interleaved as they happened: "play 1", "mute on", "mute off",
  // "loop 8", "loop stop" (a loop call that changes nothing is not listed).
  const std::vector<std::string>& calls() const { return calls_; }
  void Clear();

 private:
  int clipCount_;
  bool muted_ = false;
  bool hasDevice_ = true;
  int loop_ = -1;
  std::vector<int> played_;
  std::vector<int> heard_;
  std::vector<bool> muteHistory_;
  std::vector<std::string> calls_;
};

class RecordingHaptics final : public Haptics {
 public:
  void Vibrate() override {
    if (enabled()) ++vibrations_;
  }
  // The vibrations felt: those asked for while switched on.
  int vibrations() const { return vibrations_; }

 private:
  int vibrations_ = 0;
};

}  // namespace dg
