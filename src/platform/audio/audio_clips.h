#pragma once
// The clips an audio player plays, addressed by index: the program hands its own list to
// the player when it makes it. Each clip has a name for log lines and its samples (mono,
// 16-bit, at kClipSampleRate).
#include <cstdint>
#include <string>
#include <vector>

namespace dg {

inline constexpr int kClipSampleRate = 22050;

struct AudioClip {
  std::string name;
  std::vector<int16_t> samples;
};

// True for an index of one of `clipCount` clips; otherwise logs
// "audio: no clip <i> (clips are 0 to <clipCount-1>)" and returns false.
bool CheckClipIndex(int clipIndex, int clipCount);

}  // namespace dg
