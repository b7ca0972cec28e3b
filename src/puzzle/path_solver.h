#pragma once
// Every way to finish a level, found by offering cells to a PathModel exactly as a finger
// would, so the answers follow the board's own rules. Engine-free: tools/levelcheck and
// the tests use it.
#include <cstdint>
#include <vector>

#include "puzzle/path_rules.h"

namespace dg {

struct SolveReport {
  int64_t solutions = 0;             // distinct finishing paths
  int64_t solutionsWithoutWrap = 0;  // of those, paths with no row-end → row-start step
  int64_t deadEnds = 0;              // paths that stop short with no cell left to enter
  int64_t positions = 0;             // paths looked at (every prefix counted once)
  // The chance that a player who picks each next cell at random among those the rules
  // accept finishes the level; 0 when it cannot be finished.
  double randomWinChance = 0;
  // The first finishing paths found (grid ids from the 1), as many as asked for; those
  // without a row wrap come first when there are any.
  std::vector<std::vector<int>> examples;

  bool solvable() const { return solutions > 0; }
  // Solvable, but only through a step from the end of a row to the start of the next.
  bool needsRowWrap() const { return solutions > 0 && solutionsWithoutWrap == 0; }
  // -log2(randomWinChance): 0 when every choice wins, one more for each halving of the
  // chance; infinity when the level cannot be finished.
  double difficultyBits() const;
};

// Searches the whole level. `keepExamples` limits SolveReport::examples.
SolveReport SolveLevel(const path_rules::LevelLayout& layout, int keepExamples = 1);

// What the board's hint shows for the path drawn so far.
struct PathHint {
  enum class Kind {
    None,    // the level cannot be finished at all
    Next,    // `cells` are the next cells of a finish that extends the drawn path
    BackUp,  // the drawn path cannot be finished: `cells` holds the cell to back up to
  };
  Kind kind = Kind::None;
  std::vector<int> cells;  // grid ids
};

// The hint for `drawn` (grid ids from the 1, as the board holds them; empty before the
// first touch): up to `count` next cells of a finish that keeps the whole drawn path,
// or, when none does, the end of the longest start of it that can still be finished.
// Finishes without a row-wrap step are preferred, as they are the ones a player sees.
PathHint HintForPath(const path_rules::LevelLayout& layout, const std::vector<int>& drawn, int count = 3);

}  // namespace dg
