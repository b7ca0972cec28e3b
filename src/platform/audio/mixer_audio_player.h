#pragma once
// Sound through SDL2_mixer. The player loads the clips it is made with; each play takes a
// free mixer channel, so effects overlap. Channel 0 is kept for the loop (music), so an
// effect never takes it and muting the effects leaves it alone. Without an audio device the
// player logs one line and stays silent, still keeping the mute flag. Make at most one,
// and let it go before SDL_Quit.
#include "platform/audio/audio_player.h"

#include <memory>
#include <vector>

namespace dg {

class MixerAudioPlayer final : public AudioPlayer {
 public:
  // Mixer channels: enough for every effect the game can start within one clip's length.
  static constexpr int kChannels = 16;
  // The channel kept for the loop, beside the effects' channels.
  static constexpr int kLoopChannel = 0;

  explicit MixerAudioPlayer(const std::vector<AudioClip>& clips);
  ~MixerAudioPlayer() override;
  MixerAudioPlayer(const MixerAudioPlayer&) = delete;
  MixerAudioPlayer& operator=(const MixerAudioPlayer&) = delete;

  void PlayOnce(int clipIndex) override;
  void SetMute(bool muted) override;
  bool muted() const override { return muted_; }
  void PlayLoop(int clipIndex) override;
  void StopLoop() override;
  int loopClip() const override { return loop_; }

  // True when a device is open and every clip is loaded.
  bool ready() const;
  bool hasDevice() const override { return ready(); }
  // How many mixer channels are sounding right now (0 without a device).
  int ChannelsPlaying() const;

 private:
  struct Device;
  std::unique_ptr<Device> device_;  // null without an audio device
  bool muted_ = false;
  int loop_ = -1;
  int clipCount_ = 0;
};

}  // namespace dg
