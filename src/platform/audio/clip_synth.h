#pragma once
// Sound effects made at start-up rather than shipped: notes in sequence, a few
// milliseconds of maths each, mono 16-bit PCM.
#include <cstdint>
#include <vector>

#include "platform/audio/audio_clips.h"

namespace dg {

struct Note {
  double frequency;  // Hz; 0 for a rest
  double seconds;
  double decay;  // per second; 0 keeps the level
};

// The notes one after another at `level` (0..1 of full scale), each faded in and out over
// 4 ms so that it neither clicks on nor off.
std::vector<int16_t> SynthesiseNotes(const std::vector<Note>& notes, double level, int sampleRate = kClipSampleRate);

// `seconds` of silence.
std::vector<int16_t> Silence(double seconds, int sampleRate = kClipSampleRate);

// A RIFF/WAVE file image of mono 16-bit samples, for loaders that read files.
std::vector<uint8_t> MakeWav(const std::vector<int16_t>& samples, int sampleRate);

}  // namespace dg
