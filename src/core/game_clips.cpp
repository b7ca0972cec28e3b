#include "core/game_clips.h"

#include "platform/audio/clip_synth.h"

namespace dg {

namespace {

// Eight bars of slow, soft broken chords (C, A minor, F, G), low enough to sit under the
// effects. Every note dies away before the next bar, so the end meets the start cleanly.
std::vector<int16_t> MusicLoop() {
  const double chords[4][3] = {
      {261.63, 329.63, 392.0}, {220.0, 261.63, 329.63}, {174.61, 220.0, 261.63}, {196.0, 246.94, 293.66}};
  std::vector<Note> notes;
  for (int bar = 0; bar < 8; ++bar) {
    const double* chord = chords[bar % 4];
    for (int beat = 0; beat < 4; ++beat) notes.push_back({chord[beat == 3 ? 1 : beat], 0.5, 3.0});
  }
  return SynthesiseNotes(notes, 0.12);
}

}  // namespace

std::vector<AudioClip> GameClips() {
  // Silent placeholders are short, so a stray play of one costs nothing.
  const std::vector<int16_t> placeholder = Silence(0.01);
  return {
      {"path step", SynthesiseNotes({{880.0, 0.06, 40.0}}, 0.35)},
      {"button", SynthesiseNotes({{1760.0, 0.025, 120.0}}, 0.4)},
      {"refused cell", SynthesiseNotes({{196.0, 0.07, 30.0}}, 0.25)},
      {"unused 3", placeholder},
      {"unused 4", placeholder},
      {"board done",
       SynthesiseNotes({{523.25, 0.11, 6.0}, {659.25, 0.11, 6.0}, {783.99, 0.11, 6.0}, {1046.50, 0.35, 4.0}}, 0.3)},
      {"claim", SynthesiseNotes({{1318.51, 0.08, 12.0}, {1975.53, 0.22, 9.0}}, 0.3)},
      {"coin", SynthesiseNotes({{2093.0, 0.07, 30.0}}, 0.25)},
      {"upgrade",
       SynthesiseNotes({{392.0, 0.07, 8.0}, {523.25, 0.07, 8.0}, {659.25, 0.07, 8.0}, {1046.5, 0.2, 8.0}}, 0.3)},
      {"wheel tick", SynthesiseNotes({{2637.0, 0.018, 200.0}}, 0.3)},
      {"tip", SynthesiseNotes({{987.77, 0.07, 14.0}, {783.99, 0.14, 12.0}}, 0.25)},
      {"music", MusicLoop()},
  };
}

}  // namespace dg
