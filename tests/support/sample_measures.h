#pragma once
// Measures of synthesised sound for tests: how loud a clip gets and how long it lasts.
// Header-only, for the engine's audio tests and the game's clip tests alike.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/audio/audio_clips.h"

namespace dg::testing {

// The largest absolute sample.
inline int Peak(const std::vector<int16_t>& s) {
  int peak = 0;
  for (int16_t v : s) peak = std::max(peak, std::abs(static_cast<int>(v)));
  return peak;
}

// The length at the clips' sample rate.
inline double Seconds(const std::vector<int16_t>& s) { return static_cast<double>(s.size()) / kClipSampleRate; }

}  // namespace dg::testing
