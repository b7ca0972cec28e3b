/*
 * Hands out seeds from a single process-wide generator, which is seeded by Fix or else on first
 * use; each public call holds the sequence's mutex throughout.
 */
#include "platform/random/random_seeds.h"

#include <mutex>
#include <optional>
#include <random>

namespace dg {
namespace {

struct Sequence {
  std::mutex mutex;
  std::optional<uint32_t> root;
  std::mt19937 seeds;

  // Under mutex: the root, chosen from entropy the first time nobody fixed one.
  uint32_t RootLocked() {
    if (!root) {
      root = std::random_device{}();
      seeds.seed(*root);
    }
    return *root;
  }
};

Sequence& TheSequence() {
  static Sequence s;
  return s;
}

}  // namespace

uint32_t RandomSeeds::Next() {
  Sequence& s = TheSequence();
  std::lock_guard lock(s.mutex);
  // Called for its side effect: without it the first draw would come from the generator's built-in
  // default seed.
  s.RootLocked();
  return static_cast<uint32_t>(s.seeds());
}

void RandomSeeds::Fix(uint32_t root) {
  Sequence& s = TheSequence();
  std::lock_guard lock(s.mutex);
  s.root = root;
  s.seeds.seed(root);
}

uint32_t RandomSeeds::Root() {
  Sequence& s = TheSequence();
  std::lock_guard lock(s.mutex);
  return s.RootLocked();
}

}  // namespace dg
