/*
 * Maps an angle to the index of its nearest turned copy.
 */
#include "platform/engine/paint/paint_sources.h"

#include <cmath>

namespace dg {

int TurnedCopies::StepOf(double degrees) {
  long step = std::lround(degrees * kAngles / 360.0) % kAngles;
  // % keeps the sign: -10 degrees gives step -1, wrapped to 47.
  return static_cast<int>(step < 0 ? step + kAngles : step);
}

}  // namespace dg
