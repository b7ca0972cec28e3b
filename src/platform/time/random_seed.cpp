/*
 * Gives out seeds from the system's random device or, once fixed, from an atomic counter.
 */
#include "platform/time/random_seed.h"

#include <atomic>
#include <random>

namespace dg {
namespace {

std::atomic<bool> fixed{false};
std::atomic<uint32_t> next{0};

}  // namespace

uint32_t FreshSeed() {
  if (fixed.load()) return next.fetch_add(1);
  return std::random_device{}();
}

void FixSeeds(std::optional<uint32_t> first) {
  // Stored before the flag, so a thread that sees the flag set counts from first.
  next.store(first.value_or(0));
  fixed.store(first.has_value());
}

}  // namespace dg
