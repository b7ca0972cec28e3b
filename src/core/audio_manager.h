#pragma once
// AudioManager: the game scene's sound component. Plays the short effects by index and
// mutes the sound, through the platform's audio player (host().Audio()), which holds the
// clips (kAudioClipCount of them: 0 path step, 1 button click, 5 board complete) and one
// mute switch for effects and music together.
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
  // Plays the button click first, then mutes (true) or restores (false) effects and music.
  void Mute(bool b);

  void Awake() override;
  void OnDestroy() override;

 private:
  static inline AudioManager* Instance_ = nullptr;
};

}  // namespace dg
