/*
 * Keeps three on/off settings in the store and makes the host's audio and vibration follow them.
 * The store is the only state here: Set writes first and then calls Apply, which reads all three
 * switches back, so it can be called at any time.
 */
#include "services/sound_switches.h"

#include <string>

#include "core/game_clips.h"
#include "platform/audio/audio_player.h"
#include "platform/audio/haptics.h"
#include "platform/host/host.h"
#include "platform/drivers/store/key_value_store.h"
#include "services/stored_keys.h"

namespace dg::sound_switches {

std::string_view Key(Switch s) {
  switch (s) {
    case Switch::Sound: return stored_key::kSound;
    case Switch::Music: return stored_key::kMusic;
    case Switch::Vibration: return stored_key::kVibration;
  }
  return stored_key::kSound;
}

// The fallback of 1 makes a switch that was never stored count as on.
bool IsOn(Switch s) { return host().Store().GetInt(std::string(Key(s)), 1) != 0; }

void Set(Switch s, bool on) {
  host().Store().SetInt(std::string(Key(s)), on ? 1 : 0);
  Apply();
}

bool HasSoundDevice() { return host().Audio().hasDevice(); }

void Apply() {
  AudioPlayer& audio = host().Audio();
  const bool effects = IsOn(Switch::Sound);
  // Muted is the opposite of effects on, so equal values mean the player is out of step; otherwise
  // SetMute is not called.
  if (audio.muted() == effects) audio.SetMute(!effects);
  if (IsOn(Switch::Music)) audio.PlayLoop(kClipMusic);
  else audio.StopLoop();
  host().Vibration().SetEnabled(IsOn(Switch::Vibration));
}

}  // namespace dg::sound_switches
