#pragma once
// The sound effects are made at start-up rather than shipped: a few milliseconds of maths
// each, mono 16-bit PCM.
#include <cstdint>
#include <vector>

namespace dg {

inline constexpr int kClipSampleRate = 22050;

// The samples of clip `clipIndex` (0 step blip, 1 click, 5 completion fanfare; 2, 3, 4 a
// few milliseconds of silence). Any other index gives no samples.
std::vector<int16_t> SynthesiseClip(int clipIndex, int sampleRate = kClipSampleRate);

// A RIFF/WAVE file image of mono 16-bit samples, for loaders that read files.
std::vector<uint8_t> MakeWav(const std::vector<int16_t>& samples, int sampleRate);

}  // namespace dg
