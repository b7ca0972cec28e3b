#pragma once
// Where every random draw of a program gets its seed. Each generator (the program's own,
// the simulated ad network's fill draws, ids) asks for a seed when it is made; the seeds
// come from one generator whose own seed — the run's root — is fresh entropy unless the
// program fixes it. A run that fixes the root and then gets the same input draws the
// same numbers, which is what lets a recorded session be played back to the same result.
#include <cstdint>

namespace dg {

class RandomSeeds {
 public:
  // The seed for the next generator made (any thread).
  static uint32_t Next();
  // From now on the seeds are the sequence that `root` starts.
  static void Fix(uint32_t root);
  // The root of the sequence in use (chosen from entropy on first use if never fixed).
  static uint32_t Root();
};

}  // namespace dg
