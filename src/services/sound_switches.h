#pragma once
// The player's three switches for sound effects, background music and vibration, kept in
// the store (1 on, 0 off; a switch never set is on) and obeyed at once and on every start
// (the game scene's sound component, services/audio_manager.h, applies them when it starts).
#include <string_view>

namespace dg::sound_switches {

enum class Switch { Sound, Music, Vibration };

// The store key of `s` (services/stored_keys.h).
std::string_view Key(Switch s);
// What the store says of `s` (on unless it holds 0).
bool IsOn(Switch s);
// Stores `s` and obeys it at once.
void Set(Switch s, bool on);
// Whether there is a sound device to hear anything on (the switches are kept either way).
bool HasSoundDevice();
// Makes the host's audio and vibration follow the stored switches: effects muted or not,
// the background loop playing or stopped, vibration allowed or not.
void Apply();

}  // namespace dg::sound_switches
