#include "platform/audio/clip_synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace dg {
namespace {

// Adds one note at `start` (in samples), shaped so it neither clicks on nor off.
void AddNote(std::vector<double>& out, size_t start, const Note& note, int rate, double level) {
  const size_t length = static_cast<size_t>(note.seconds * rate);
  const double fade = 0.004 * rate;  // 4 ms in and out
  if (out.size() < start + length) out.resize(start + length, 0.0);
  if (note.frequency <= 0) return;
  for (size_t i = 0; i < length; ++i) {
    const double t = static_cast<double>(i) / rate;
    double envelope = std::exp(-note.decay * t);
    envelope *= std::min(1.0, static_cast<double>(i) / fade);
    envelope *= std::min(1.0, static_cast<double>(length - i) / fade);
    const double phase = 2.0 * std::numbers::pi * note.frequency * t;
    // A touch of the octave makes it brighter than a bare sine.
    out[start + i] += level * envelope * (0.8 * std::sin(phase) + 0.2 * std::sin(2 * phase));
  }
}

std::vector<double> Sequence(const std::vector<Note>& notes, int rate, double level) {
  std::vector<double> out;
  size_t at = 0;
  for (const Note& n : notes) {
    AddNote(out, at, n, rate, level);
    at += static_cast<size_t>(n.seconds * rate);
  }
  return out;
}

std::vector<int16_t> ToPcm(const std::vector<double>& wave) {
  std::vector<int16_t> pcm(wave.size());
  std::transform(wave.begin(), wave.end(), pcm.begin(),
                 [](double v) { return static_cast<int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0)); });
  return pcm;
}

void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

}  // namespace

std::vector<int16_t> SynthesiseNotes(const std::vector<Note>& notes, double level, int rate) {
  return ToPcm(Sequence(notes, rate, level));
}

std::vector<int16_t> Silence(double seconds, int rate) {
  return std::vector<int16_t>(static_cast<size_t>(seconds * rate), 0);
}

std::vector<uint8_t> MakeWav(const std::vector<int16_t>& samples, int sampleRate) {
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  std::vector<uint8_t> out;
  out.reserve(44 + dataBytes);
  // Byte by byte: GCC 12 at -O2 misreads a four-byte range insert as an overflow.
  auto tag = [&](const char* t) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(t[i]));
  };
  tag("RIFF");
  PutLe(out, 36 + dataBytes, 4);
  tag("WAVE");
  tag("fmt ");
  PutLe(out, 16, 4);  // format chunk size
  PutLe(out, 1, 2);   // PCM
  PutLe(out, 1, 2);   // mono
  PutLe(out, static_cast<uint32_t>(sampleRate), 4);
  PutLe(out, static_cast<uint32_t>(sampleRate) * 2, 4);  // bytes per second
  PutLe(out, 2, 2);                                      // bytes per frame
  PutLe(out, 16, 2);                                     // bits per sample
  tag("data");
  PutLe(out, dataBytes, 4);
  for (int16_t s : samples) PutLe(out, static_cast<uint16_t>(s), 2);
  return out;
}

}  // namespace dg
