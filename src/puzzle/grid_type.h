#pragma once
// The kinds of puzzle cell. The values double as the cell codes of a level layout, so
// they must not change.
#include <cstdint>

namespace dg {

enum class GridType : int32_t {
  Empty = 0,         // no content: cannot be entered and is not an obstacle either
  Number = 1,        // a numbered waypoint (its number is kept beside the kind)
  Obstacles = 5,     // a blocked cell
  Diamond_GetN = 6,  // walkable, holding a diamond not yet picked up
  Diamond_GetY = 7,  // walkable and plain (a diamond cell after its pickup)
};

}  // namespace dg
