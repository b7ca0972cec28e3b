/*
 * Turns the player's current balance into a random reward amount. Both draws read the balance from
 * PlayerService afresh, pick a range from a ladder of thresholds and share one generator, so a
 * call to either moves on the sequence the other continues.
 */
#include "services/reward_draws.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "services/player_service.h"

namespace dg {

float RewardDraws::PaypalOffer() {
  // With no PlayerService the balance counts as 0, which selects the last and highest range.
  float balance = PlayerService::Instance() ? PlayerService::Instance()->PaypalNum() : 0.0f;
  float low, high;
  // Tested from the highest threshold down and the first match wins: 850 fails 900, passes 800 and
  // draws from 20 to 30.
  if (balance >= 900) low = 2, high = 5;
  else if (balance >= 800) low = 20, high = 30;
  else if (balance >= 500) low = 50, high = 80;
  else if (balance >= 250) low = 80, high = 100;
  else low = 280, high = 300;
  // Both ends included: the distribution's upper end is open, so widen it by one step.
  std::uniform_real_distribution<float> draw(low, std::nextafter(high, std::numeric_limits<float>::max()));
  // Float rounding can still return the widened end itself, so the result is capped at high.
  return std::min(draw(random_), high);
}

int RewardDraws::DiamondOffer() {
  int diamonds = PlayerService::Instance() ? PlayerService::Instance()->DiamondNum() : 0;
  int low, high;  // high excluded
  if (diamonds >= 500) low = 1, high = 5;
  else if (diamonds >= 300) low = 5, high = 8;
  else if (diamonds >= 250) low = 8, high = 11;
  else if (diamonds >= 200) low = 10, high = 12;
  else if (diamonds >= 150) low = 10, high = 15;
  else if (diamonds >= 100) low = 10, high = 20;
  else if (diamonds >= 50) low = 15, high = 25;
  else low = 20, high = 30;
  // This distribution includes both its ends, hence high - 1: at 250 diamonds it gives 8, 9 or 10.
  return std::uniform_int_distribution<int>(low, high - 1)(random_);
}

}  // namespace dg
