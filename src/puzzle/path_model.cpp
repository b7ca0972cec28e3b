/*
 * Walks one level's board by turning each offered grid id into a verdict from JudgeOffer and then
 * updating the occupied flags, the path and the highest number together, so that the three keep
 * agreeing.
 */
#include "puzzle/path_model.h"

namespace dg {

using path_rules::OfferOutcome;

PathModel::PathModel(const path_rules::LevelLayout& layout) : obstaclesCount_(layout.obstaclesCount) {
  cells_.reserve(layout.cells.size());
  int id = 1;
  // Ids run from 1 in layout order, so the cell with id g sits at index g - 1.
  for (const path_rules::CellSetup& c : layout.cells) cells_.push_back({id++, c.type, c.numberPoint, false});
}

OfferOutcome PathModel::OfferCell(int gridId) {
  if (gridId < 1 || gridId > cellCount()) return OfferOutcome::Ignore;
  path_rules::CellFacts& item = cells_[static_cast<size_t>(gridId - 1)];
  path_rules::CellFacts* end = path_.empty() ? nullptr : &cells_[static_cast<size_t>(path_.back() - 1)];
  OfferOutcome outcome = path_rules::JudgeOffer(end, item, curNumberPoint_);
  switch (outcome) {
    case OfferOutcome::Ignore: break;
    case OfferOutcome::Start:
      item.occupied = true;
      curNumberPoint_ = 1;
      path_.push_back(gridId);
      break;
    case OfferOutcome::BackTrack:
      // JudgeOffer answers BackTrack only when the path has an end.
      // NOLINTNEXTLINE(clang-analyzer-core.NonNullParamChecker)
      curNumberPoint_ = path_rules::NumberAfterBackTrack(*end, curNumberPoint_);
      // The end leaves the path, not the offered cell: on path 1, 2, 6, 5, offering 1 undoes 5 and
      // leaves 6 as the end.
      end->occupied = false;
      path_.pop_back();
      break;
    case OfferOutcome::Step:
      curNumberPoint_ = path_rules::NumberAfterStep(item, curNumberPoint_);
      item.occupied = true;
      path_.push_back(gridId);
      if (path_rules::PaysDiamond(item.type)) {
        ++diamondsPaid_;
        // Backtracking does not restore the type, so entering the cell again pays nothing.
        item.type = GridType::Diamond_GetY;
      }
      if (path_rules::IsComplete(static_cast<int>(path_.size()), obstaclesCount_)) completed_ = true;
      break;
  }
  return outcome;
}

}  // namespace dg
