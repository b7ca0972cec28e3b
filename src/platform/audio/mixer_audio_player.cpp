#include "platform/audio/mixer_audio_player.h"

#include "platform/audio/clip_synth.h"
#include "platform/audio/sound_library_messages.h"
#include "platform/log/log.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <string>
#include <vector>

namespace dg {

struct MixerAudioPlayer::Device {
  std::vector<Mix_Chunk*> clips;
  bool subsystem = false;
  bool open = false;

  ~Device() {
    if (open) Mix_HaltChannel(-1);
    for (Mix_Chunk*& c : clips) {
      if (c) Mix_FreeChunk(c);
      c = nullptr;
    }
    if (open) Mix_CloseAudio();
    if (subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
};

MixerAudioPlayer::MixerAudioPlayer(const std::vector<AudioClip>& clips) : clipCount_(static_cast<int>(clips.size())) {
  auto device = std::make_unique<Device>();
  device->clips.assign(clips.size(), nullptr);
  RouteSoundLibraryMessagesToLog();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    log::Warning(std::string("audio: no audio device (") + SDL_GetError() + "); sounds are off");
    return;
  }
  device->subsystem = true;
  // No changes allowed: SDL converts to the device, and our clips are converted on load.
  if (Mix_OpenAudioDevice(44100, AUDIO_S16SYS, 2, 1024, nullptr, 0) != 0) {
    log::Warning(std::string("audio: cannot open the audio device (") + Mix_GetError() + "); sounds are off");
    return;
  }
  device->open = true;
  // The effects' channels and one more, kept for the loop: -1 plays never take it.
  Mix_AllocateChannels(kChannels + 1);
  Mix_ReserveChannels(1);
  for (size_t i = 0; i < clips.size(); ++i) {
    const std::vector<uint8_t> wav = MakeWav(clips[i].samples, kClipSampleRate);
    // The mixer copies and converts the samples, so the file image may go afterwards.
    device->clips[i] = Mix_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size())), /*freesrc=*/1);
    if (!device->clips[i]) {
      log::Warning("audio: cannot load clip " + std::to_string(i) + " \"" + clips[i].name + "\" (" + Mix_GetError() +
                   "); sounds are off");
      return;
    }
  }
  const char* driver = SDL_GetCurrentAudioDriver();
  log::Info(std::string("audio: ready on the \"") + (driver ? driver : "unknown") + "\" driver, " +
            std::to_string(clips.size()) + " clips");
  device_ = std::move(device);
}

MixerAudioPlayer::~MixerAudioPlayer() = default;

bool MixerAudioPlayer::ready() const { return device_ != nullptr; }

int MixerAudioPlayer::ChannelsPlaying() const { return device_ ? Mix_Playing(-1) : 0; }

void MixerAudioPlayer::PlayOnce(int clipIndex) {
  if (!CheckClipIndex(clipIndex, clipCount_) || !device_ || muted_) return;
  // -1: the first free channel. With every channel busy the effect is dropped; a missed
  // blip is better than cutting one that is still sounding.
  if (Mix_PlayChannel(-1, device_->clips[clipIndex], 0) < 0)
    log::Debug("audio: every channel busy; clip " + std::to_string(clipIndex) + " dropped");
}

void MixerAudioPlayer::SetMute(bool muted) {
  muted_ = muted;
  if (!device_) return;
  for (int channel = kLoopChannel + 1; channel <= kChannels; ++channel) Mix_Volume(channel, muted ? 0 : MIX_MAX_VOLUME);
}

void MixerAudioPlayer::PlayLoop(int clipIndex) {
  if (!CheckClipIndex(clipIndex, clipCount_) || clipIndex == loop_) return;
  loop_ = clipIndex;
  if (device_ && Mix_PlayChannel(kLoopChannel, device_->clips[clipIndex], /*loops=*/-1) < 0)
    log::Warning("audio: cannot start the loop of clip " + std::to_string(clipIndex) + " (" + Mix_GetError() + ")");
}

void MixerAudioPlayer::StopLoop() {
  if (loop_ < 0) return;
  loop_ = -1;
  if (device_) Mix_HaltChannel(kLoopChannel);
}

}  // namespace dg
