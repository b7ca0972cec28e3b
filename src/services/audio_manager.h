#pragma once
// AudioManager: the game scene's sound component. Plays the effects by index through the
// platform's audio player (host().Audio(), which holds the clips of core/game_clips.h),
// clicks on every button press, and keeps the background music going in the menu and the
// game while the player's switches (services/sound_switches.h) allow.
#include "platform/engine/component.h"

namespace dg {

class AudioManager final : public Component {
 public:
  // The scene's sound component; nullptr outside the game scene.
  static AudioManager* Instance() { return Instance_; }

  // Plays clip `index` once; overlapping effects are allowed. An index outside the clips
  // is the caller's mistake (logged by the player, nothing plays).
  void PlayAudioClip(int index);
  // PlayAudioClip on the scene's sound component; nothing plays outside the game scene.
  static void Play(int index) {
    if (Instance_) Instance_->PlayAudioClip(index);
  }
  // Plays the button click first, then mutes (true) or restores (false) the effects; the
  // music has its own switch (services/sound_switches.h).
  void Mute(bool b);

  // Sets the press click on every button.
  void Awake() override;
  // Obeys the player's sound, music and vibration switches (the music starts here).
  void Start() override;
  // Stops the music and the press click with the scene.
  void OnDestroy() override;

 private:
  static inline AudioManager* Instance_ = nullptr;
  bool pressClicked_ = false;  // the press under way has clicked
};

}  // namespace dg
