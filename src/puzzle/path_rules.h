#pragma once
// The rules of the one-stroke path, free of the engine so that the board and the level
// checker (tools/levelcheck) decide every move the same way.
//
// Cells are known by their grid id: 1–4 on the first row, 5–8 on the second, and so on.
// Two cells are neighbours when their ids differ by exactly 1 or 4 — nothing more, so the
// last cell of a row and the first of the next (4 and 5, 8 and 9, 12 and 13) are
// neighbours too.
#include <vector>

#include "puzzle/grid_type.h"

namespace dg::path_rules {

// Cells on the board; a level is complete when its path plus its obstacles reach this.
constexpr int kBoardCells = 16;
constexpr int kRowLength = 4;
// The highest number a level may place.
constexpr int kMaxNumber = 4;

// How one cell of a level starts out.
struct CellSetup {
  GridType type = GridType::Empty;
  int numberPoint = 0;  // 1–4 on a Number cell, 0 otherwise
};

// The cell a level value sets up: 1–4 a number, 5 an obstacle, 6 a diamond, 7 a plain
// cell; 0, negative and above 7 leave the cell Empty.
CellSetup CellFromLevelValue(int value);

// A level's cells with the counts the board keeps.
struct LevelLayout {
  std::vector<CellSetup> cells;  // cell j has grid id j + 1
  int maxProcessCount = 0;       // numbered cells plus diamond cells
  int obstaclesCount = 0;
  int diamonds = 0;       // the level's diamond total
  int missingValues = 0;  // cells the record gave no value for (left Empty)
};

// Value j sets up cell j for the first `cellCount` cells; values beyond are ignored, and
// cells past the end of a short record stay Empty and are counted in missingValues.
LevelLayout LayoutFromValues(const std::vector<int>& values, int cellCount = kBoardCells);

// Whether the two grid ids are neighbours (difference exactly 1 or 4).
bool Adjacent(int gridIdA, int gridIdB);
// Whether a step between the two ids jumps from the end of one row to the start of the
// next (drawn as a diagonal across the board).
bool IsRowWrap(int gridIdA, int gridIdB);

// What the path needs to know about a cell.
struct CellFacts {
  int gridId = 0;
  GridType type = GridType::Empty;
  int numberPoint = 0;
  bool occupied = false;
};

enum class OfferOutcome {
  Ignore,     // the offer breaks a rule: nothing changes
  Start,      // the 1 starts the empty path
  BackTrack,  // an occupied neighbour of the end: the end is undone
  Step,       // the cell joins the path as its new end
};

// Judges a cell offered to the path. `end` is the path's end, nullptr while the path is
// empty; `curNumberPoint` is the highest number reached so far.
OfferOutcome JudgeOffer(const CellFacts* end, const CellFacts& offered, int curNumberPoint);

// Why the rules ignore an offer, so the board can tell the player.
enum class RefusalReason {
  None,        // the offer is no refusal (or one the player needs no word for)
  StartAtOne,  // the path is empty and the cell is not the 1
  NotBeside,   // the cell is not a neighbour of the path's end
  Blocked,     // an obstacle
  OutOfOrder,  // a number that is not the next one
};

// The reason for an offer JudgeOffer ignores; None for every other offer, for the path's
// end itself (a finger lingering on it) and for an Empty cell (a layout without its value).
RefusalReason WhyRefused(const CellFacts* end, const CellFacts& offered, int curNumberPoint);

// The highest number reached after `entered` joins the path.
int NumberAfterStep(const CellFacts& entered, int curNumberPoint);
// The highest number reached after the end `undone` leaves the path.
int NumberAfterBackTrack(const CellFacts& undone, int curNumberPoint);
// Whether entering a cell of this kind pays a diamond.
bool PaysDiamond(GridType entered);
// Completion is tested after forward steps only: the path plus the obstacles cover the
// fixed board count.
bool IsComplete(int pathLength, int obstaclesCount);

}  // namespace dg::path_rules
