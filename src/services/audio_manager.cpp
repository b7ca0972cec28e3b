#include "services/audio_manager.h"

#include "core/game_clips.h"
#include "platform/audio/audio_player.h"
#include "platform/engine/resources.h"
#include "platform/host/host.h"
#include "platform/engine/ui/button.h"
#include "services/sound_switches.h"

namespace dg {

void AudioManager::Awake() {
  Instance_ = this;
  // Every press clicks, also on buttons whose own code plays nothing.
  Button::SetClickObserver([this] {
    host().Audio().PlayOnce(kClipButton);
    pressClicked_ = true;
  });
}

void AudioManager::Start() { sound_switches::Apply(); }

void AudioManager::OnDestroy() {
  if (Instance_ != this) return;
  Instance_ = nullptr;
  Button::SetClickObserver(nullptr);
  if (host().audio) host().audio->StopLoop();
}

void AudioManager::PlayAudioClip(int index) {
  // A press is heard once: the button's own listener asking for the click again while
  // the press that already clicked is under way plays nothing more.
  if (index == kClipButton && Button::ClickUnderway() && pressClicked_) return;
  if (!Button::ClickUnderway()) pressClicked_ = false;
  host().Audio().PlayOnce(index);
}

void AudioManager::Mute(bool b) {
  host().Audio().PlayOnce(kClipButton);
  host().Audio().SetMute(b);
}

}  // namespace dg
