/*
 * Bounds check for clip indices; with a count of 0 no index passes.
 */
#include "platform/audio/audio_clips.h"

#include "platform/log/log.h"

#include <string>

namespace dg {

bool CheckClipIndex(int clipIndex, int clipCount) {
  if (clipIndex >= 0 && clipIndex < clipCount) return true;
  log::Error("audio: no clip " + std::to_string(clipIndex) + " (clips are 0 to " + std::to_string(clipCount - 1) + ")");
  return false;
}

}  // namespace dg
