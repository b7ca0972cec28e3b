#pragma once
// A board without the engine: the cells of one level and the path drawn on them, moved by
// the same rules as the game's board. The level checker walks it, and tests use it to
// state what the board must do.
#include <cstddef>
#include <vector>

#include "puzzle/path_rules.h"

namespace dg {

class PathModel {
 public:
  explicit PathModel(const path_rules::LevelLayout& layout);

  // Offers the cell with this grid id to the path, exactly as a finger would; ids off the
  // board are ignored. Returns what the rules made of it.
  path_rules::OfferOutcome OfferCell(int gridId);

  // Grid ids from the start (the 1) to the end.
  const std::vector<int>& path() const { return path_; }
  int curNumberPoint() const { return curNumberPoint_; }
  int obstaclesCount() const { return obstaclesCount_; }
  // Diamonds paid so far (each diamond cell pays once, even when entered again).
  int diamondsPaid() const { return diamondsPaid_; }
  // Set by the forward step that covered the board.
  bool completed() const { return completed_; }
  int cellCount() const { return static_cast<int>(cells_.size()); }
  const path_rules::CellFacts& cell(int gridId) const { return cells_[static_cast<size_t>(gridId - 1)]; }

 private:
  std::vector<path_rules::CellFacts> cells_;
  std::vector<int> path_;
  int curNumberPoint_ = 0;
  int obstaclesCount_ = 0;
  int diamondsPaid_ = 0;
  bool completed_ = false;
};

}  // namespace dg
