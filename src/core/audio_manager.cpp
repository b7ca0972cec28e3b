#include "core/audio_manager.h"

#include "core/game_clips.h"
#include "platform/audio/audio_player.h"
#include "platform/engine/resources.h"
#include "platform/host/host.h"

namespace dg {

void AudioManager::Awake() { Instance_ = this; }

void AudioManager::OnDestroy() {
  if (Instance_ == this) Instance_ = nullptr;
}

void AudioManager::PlayAudioClip(int index) { host().Audio().PlayOnce(index); }

void AudioManager::Mute(bool b) {
  host().Audio().PlayOnce(kClipButton);
  host().Audio().SetMute(b);
}

}  // namespace dg
