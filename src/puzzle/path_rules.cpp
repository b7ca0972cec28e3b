/*
 * Turns level values into cells and decides what an offered cell does to the path. The functions
 * hold no state: the caller passes in the end, the offered cell and the highest number, and
 * applies the outcome itself. JudgeOffer gives the verdict, WhyRefused explains an Ignore, and the
 * NumberAfter functions give the number to store after a step or a backtrack.
 */
#include "puzzle/path_rules.h"

#include <algorithm>
#include <cstdlib>

namespace dg::path_rules {

CellSetup CellFromLevelValue(int value) {
  if (value >= 1 && value <= kMaxNumber) return {GridType::Number, value};
  switch (value) {
    case 5: return {GridType::Obstacles, 0};
    case 6: return {GridType::Diamond_GetN, 0};
    case 7: return {GridType::Diamond_GetY, 0};
    default: return {GridType::Empty, 0};
  }
}

LevelLayout LayoutFromValues(const std::vector<int>& values, int cellCount) {
  LevelLayout layout;
  layout.cells.resize(static_cast<size_t>(std::max(cellCount, 0)));
  for (size_t j = 0; j < layout.cells.size(); ++j) {
    // A short record leaves the remaining cells at their Empty default; 14 values for 16 cells
    // give missingValues 2.
    if (j >= values.size()) {
      ++layout.missingValues;
      continue;
    }
    CellSetup cell = CellFromLevelValue(values[j]);
    layout.cells[j] = cell;
    switch (cell.type) {
      case GridType::Number: ++layout.maxProcessCount; break;
      case GridType::Obstacles: ++layout.obstaclesCount; break;
      case GridType::Diamond_GetN:
        ++layout.maxProcessCount;
        ++layout.diamonds;
        break;
      case GridType::Empty:
      case GridType::Diamond_GetY: break;
    }
  }
  return layout;
}

bool Adjacent(int gridIdA, int gridIdB) {
  int difference = std::abs(gridIdA - gridIdB);
  return difference == 1 || difference == kRowLength;
}

bool IsRowWrap(int gridIdA, int gridIdB) {
  int low = std::min(gridIdA, gridIdB), high = std::max(gridIdA, gridIdB);
  // Ids 4 and 5 wrap because 4 is a multiple of the row length; 5 and 6 do not, and 4 and 8 are a
  // plain step down.
  return high - low == 1 && low % kRowLength == 0;
}

OfferOutcome JudgeOffer(const CellFacts* end, const CellFacts& offered, int curNumberPoint) {
  if (!end) return offered.numberPoint == 1 ? OfferOutcome::Start : OfferOutcome::Ignore;
  // The end itself (difference 0) and every cell that is not a neighbour are ignored.
  if (!Adjacent(end->gridId, offered.gridId)) return OfferOutcome::Ignore;
  // Any occupied neighbour undoes the end, not only the cell before it.
  if (offered.occupied) return OfferOutcome::BackTrack;
  switch (offered.type) {
    case GridType::Empty:
    case GridType::Obstacles: return OfferOutcome::Ignore;
    // Numbers must be met in order: with 2 reached, only the 3 may be entered.
    case GridType::Number: return offered.numberPoint == curNumberPoint + 1 ? OfferOutcome::Step : OfferOutcome::Ignore;
    case GridType::Diamond_GetN:
    case GridType::Diamond_GetY: return OfferOutcome::Step;
  }
  return OfferOutcome::Ignore;
}

RefusalReason WhyRefused(const CellFacts* end, const CellFacts& offered, int curNumberPoint) {
  // Asking JudgeOffer first keeps the reasons in line with the verdicts.
  if (JudgeOffer(end, offered, curNumberPoint) != OfferOutcome::Ignore) return RefusalReason::None;
  if (!end) return RefusalReason::StartAtOne;
  // Must come before the neighbour test, since an id does not count as its own neighbour and would
  // be reported as NotBeside.
  if (offered.gridId == end->gridId) return RefusalReason::None;
  if (!Adjacent(end->gridId, offered.gridId)) return RefusalReason::NotBeside;
  switch (offered.type) {
    case GridType::Obstacles: return RefusalReason::Blocked;
    case GridType::Number: return RefusalReason::OutOfOrder;
    case GridType::Empty:
    case GridType::Diamond_GetN:
    case GridType::Diamond_GetY: break;
  }
  return RefusalReason::None;
}

int NumberAfterStep(const CellFacts& entered, int curNumberPoint) {
  return entered.type == GridType::Number ? entered.numberPoint : curNumberPoint;
}

int NumberAfterBackTrack(const CellFacts& undone, int curNumberPoint) {
  // A number is entered only from the one before it, so subtracting one exactly reverses the step;
  // undoing the 1 gives 0.
  return undone.type == GridType::Number ? curNumberPoint - 1 : curNumberPoint;
}

bool PaysDiamond(GridType entered) { return entered == GridType::Diamond_GetN; }

// With 3 obstacles the path must hold 13 cells.
bool IsComplete(int pathLength, int obstaclesCount) { return pathLength + obstaclesCount == kBoardCells; }

}  // namespace dg::path_rules
