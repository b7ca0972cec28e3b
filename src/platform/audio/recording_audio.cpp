/*
 * Notes audio requests in vectors instead of playing them; a bad index is turned away before it
 * reaches a list.
 */
#include "platform/audio/recording_audio.h"

namespace dg {

void RecordingAudio::PlayOnce(int clipIndex) {
  if (!CheckClipIndex(clipIndex, clipCount_)) return;
  played_.push_back(clipIndex);
  if (!muted_) heard_.push_back(clipIndex);
  calls_.push_back("play " + std::to_string(clipIndex));
}

void RecordingAudio::SetMute(bool muted) {
  muted_ = muted;
  muteHistory_.push_back(muted);
  calls_.push_back(muted ? "mute on" : "mute off");
}

void RecordingAudio::PlayLoop(int clipIndex) {
  if (!CheckClipIndex(clipIndex, clipCount_) || clipIndex == loop_) return;
  loop_ = clipIndex;
  calls_.push_back("loop " + std::to_string(clipIndex));
}

void RecordingAudio::StopLoop() {
  if (loop_ < 0) return;
  loop_ = -1;
  calls_.push_back("loop stop");
}

// Empties the histories only. The mute flag and current loop stay, so PlayLoop of the clip already
// looping still records nothing.
void RecordingAudio::Clear() {
  played_.clear();
  heard_.clear();
  muteHistory_.clear();
  calls_.clear();
}

}  // namespace dg
