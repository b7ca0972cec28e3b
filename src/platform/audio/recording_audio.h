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

  // Every valid PlayOnce, in order (also those made while muted).
  const std::vector<int>& played() const { return played_; }
  // Every SetMute, in order.
  const std::vector<bool>& muteHistory() const { return muteHistory_; }
  // Plays and mutes interleaved as they happened: "play 1", "mute on", "mute off".
  const std::vector<std::string>& calls() const { return calls_; }
  void Clear();

 private:
  int clipCount_;
  bool muted_ = false;
  std::vector<int> played_;
  std::vector<bool> muteHistory_;
  std::vector<std::string> calls_;
};

class RecordingHaptics final : public Haptics {
 public:
  void Vibrate() override { ++vibrations_; }
  int vibrations() const { return vibrations_; }

 private:
  int vibrations_ = 0;
};

}  // namespace dg
