#pragma once
// Sound effects as the game sees them: play one of the clips it was made with once, by
// index; mute. Main thread only.
#include "platform/audio/audio_clips.h"

namespace dg {

class AudioPlayer {
 public:
  virtual ~AudioPlayer() = default;

  // Starts clip `clipIndex` (0 .. the number of clips - 1) once. Overlapping plays are allowed:
  // a new clip never cuts one that is still sounding. While muted nothing is heard. An
  // index outside the clips is the caller's mistake: it is logged and nothing plays.
  virtual void PlayOnce(int clipIndex) = 0;
  // Mutes or unmutes effects and music; a clip already sounding falls silent at once.
  virtual void SetMute(bool muted) = 0;
  virtual bool muted() const = 0;
};

}  // namespace dg
