#include "platform/audio/audio_clips.h"

#include "platform/log/log.h"

#include <string>

namespace dg {

bool CheckClipIndex(int clipIndex) {
  if (clipIndex >= 0 && clipIndex < kAudioClipCount) return true;
  log::Error("audio: no clip " + std::to_string(clipIndex) + " (clips are 0 to " +
             std::to_string(kAudioClipCount - 1) + ")");
  return false;
}

}  // namespace dg
