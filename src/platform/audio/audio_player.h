#pragma once
// Sound as the game sees them: play one of the clips it was made with once, by index; keep
// one clip looping on a channel of its own (background music); mute the effects. Main
// thread only.
#include "platform/audio/audio_clips.h"

namespace dg {

class AudioPlayer {
 public:
  virtual ~AudioPlayer() = default;

  // Starts clip `clipIndex` (0 .. the number of clips - 1) once. Overlapping plays are allowed:
  // a new clip never cuts one that is still sounding. While muted nothing is heard. An
  // index outside the clips is the caller's mistake: it is logged and nothing plays.
  virtual void PlayOnce(int clipIndex) = 0;
  // Mutes or unmutes the effects (not the loop: it has StopLoop); an effect already
  // sounding falls silent at once.
  virtual void SetMute(bool muted) = 0;
  virtual bool muted() const = 0;

  // Starts clip `clipIndex` looping on the loop channel until StopLoop, replacing the loop
  // that plays. Asking for the clip that already loops changes nothing (it does not start
  // over). A bad index is logged and the loop is left as it was.
  virtual void PlayLoop(int clipIndex) = 0;
  // Stops the loop; without one it does nothing.
  virtual void StopLoop() = 0;
  // The clip looping now, or -1.
  virtual int loopClip() const = 0;
  // False when there is no sound device to play on (none found, or it could not be
  // opened): then nothing is heard, whatever the switches say.
  virtual bool hasDevice() const { return true; }
};

}  // namespace dg
