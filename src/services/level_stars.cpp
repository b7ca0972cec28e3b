/*
 * Scores a finish and keeps each level's best score under a store key of its own. KeepBest
 * measures the new score against BestStars and writes only an improvement, so a valid stored best
 * is not lowered. Values outside 1 to 3 add nothing to a total.
 */
#include "services/level_stars.h"

#include <algorithm>
#include <string>

#include "platform/host/host.h"
#include "platform/log/log.h"
#include "platform/drivers/store/key_value_store.h"
#include "services/stored_keys.h"

namespace dg::level_stars {
namespace {

KeyValueStore& Store() { return host().Store(); }

}  // namespace

int StarsForFinish(bool hintUsed, int stepsBackedUp) {
  int stars = kMostStars;
  if (hintUsed) --stars;
  // Three steps back cost nothing and four cost one star; forty cost no more than four.
  if (stepsBackedUp > kFreeBackSteps) --stars;
  return stars;
}

int BestStars(int level) {
  const std::string key = stored_key::LevelStarsKey(level);
  KeyValueStore& store = Store();
  // Asked first, so that a level without stored stars gives 0 without the warning below.
  if (!store.HasKey(key)) return 0;
  int stars = store.GetInt(key, 0);
  if (stars < 1 || stars > kMostStars) {
    log::Warning("stored \"" + key + "\" is " + std::to_string(stars) + ", not 1-3 stars; the level shows none");
    return 0;
  }
  return stars;
}

int KeepBest(int level, int stars) {
  stars = std::clamp(stars, 0, kMostStars);
  // A damaged value such as 7 reads as 0 here, so the next finish that earns a star overwrites it.
  int best = BestStars(level);
  if (stars <= best) return best;
  Store().SetInt(stored_key::LevelStarsKey(level), stars);
  return stars;
}

int TotalStars(int lastLevel) {
  if (lastLevel > kMostLevelsCounted) {
    log::Warning("stars: the stored level " + std::to_string(lastLevel) +
                 " lies past any level played; the stars of the first " + std::to_string(kMostLevelsCounted) +
                 " are counted");
    lastLevel = kMostLevelsCounted;
  }
  int total = 0;
  KeyValueStore& store = Store();
  for (int level = 1; level <= lastLevel; ++level) {
    int stars = store.GetInt(stored_key::LevelStarsKey(level), 0);
    if (stars >= 1 && stars <= kMostStars) total += stars;
  }
  return total;
}

}  // namespace dg::level_stars
