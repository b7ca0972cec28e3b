#pragma once
// RewardDraws: the amounts the reward panels offer, drawn by the player's balance — the
// PayPal reward's dollars and the diamond reward's diamonds when no prize is preset.
//
// One generator for both, seeded from the run's root (platform/random/random_seeds.h) when
// the game service is made, so a seeded run offers the same amounts. Main thread only.
#include <cstdint>
#include <random>

#include "core/singleton.h"
#include "platform/random/random_seeds.h"

namespace dg {

class RewardDraws final : public Singleton<RewardDraws> {
 public:
  // A uniformly drawn dollar offer, both ends included, by the current PayPal balance:
  // ≥900: 2–5, ≥800: 20–30, ≥500: 50–80, ≥250: 80–100, below: 280–300.
  float PaypalOffer();
  // An integer drawn from [low, high) by the current diamonds: ≥500 [1,5), ≥300 [5,8),
  // ≥250 [8,11), ≥200 [10,12), ≥150 [10,15), ≥100 [10,20), ≥50 [15,25), below [20,30).
  int DiamondOffer();
  // Makes the draws repeatable (tests).
  void SeedRandom(uint32_t seed) { random_.seed(seed); }

 private:
  std::mt19937 random_{RandomSeeds::Next()};
};

}  // namespace dg
