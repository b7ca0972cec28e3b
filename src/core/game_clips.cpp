#include "core/game_clips.h"

#include "platform/audio/clip_synth.h"

namespace dg {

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
  };
}

}  // namespace dg
