// The one-stroke path rules, driven like a finger over a board from any level values.
// After every offered cell the path is a chain of distinct neighbours that starts on the
// 1, holds no empty or blocked cell, has reached exactly as many numbers as it holds, in
// order, and has paid each diamond once; a board is complete only when the path and the
// obstacles cover it.
// Input: 16 level values (byte % 9 - 1, so -1..7), then one offered grid id per byte
// (byte % 18 - 1, so -1..16 with ids off the board); offers past the first kMaxOffers are
// left out, since a longer stroke only repeats what a shorter one reaches.
#include <array>
#include <algorithm>

#include "fuzz_support.h"
#include "puzzle/path_model.h"

namespace {

namespace pr = dg::path_rules;

constexpr size_t kMaxOffers = 512;

void CheckPath(const dg::PathModel& model, const pr::LevelLayout& layout) {
  const std::vector<int>& path = model.path();
  std::array<bool, pr::kBoardCells + 1> seen{};
  int numbers = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    const int id = path[i];
    dg::fuzz::Require(id >= 1 && id <= model.cellCount(), "path cells are on the board");
    dg::fuzz::Require(!seen[static_cast<size_t>(id)], "no cell is on the path twice");
    seen[static_cast<size_t>(id)] = true;
    dg::fuzz::Require(model.cell(id).occupied, "path cells are marked occupied");
    if (i > 0) dg::fuzz::Require(pr::Adjacent(path[i - 1], id), "each step goes to a neighbour");
    const pr::CellSetup& setup = layout.cells[static_cast<size_t>(id - 1)];
    dg::fuzz::Require(setup.type != dg::GridType::Empty && setup.type != dg::GridType::Obstacles,
                      "the path holds no empty or blocked cell");
    if (setup.type == dg::GridType::Number) {
      ++numbers;
      dg::fuzz::Require(setup.numberPoint == numbers, "numbers are reached in order");
    }
  }
  dg::fuzz::Require(path.empty() || layout.cells[static_cast<size_t>(path[0] - 1)].numberPoint == 1,
                    "the path starts on the 1");
  dg::fuzz::Require(model.curNumberPoint() == numbers, "the number reached is the count of numbers on the path");
  int occupied = 0;
  for (int id = 1; id <= model.cellCount(); ++id) occupied += model.cell(id).occupied ? 1 : 0;
  dg::fuzz::Require(occupied == static_cast<int>(path.size()), "only path cells are occupied");
  dg::fuzz::Require(model.diamondsPaid() <= layout.diamonds, "each diamond pays once");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < static_cast<size_t>(pr::kBoardCells)) return 0;
  std::vector<int> values;
  for (int j = 0; j < pr::kBoardCells; ++j) values.push_back(data[j] % 9 - 1);
  const pr::LevelLayout layout = pr::LayoutFromValues(values);
  dg::PathModel model(layout);
  const size_t end = std::min(size, pr::kBoardCells + kMaxOffers);
  for (size_t i = pr::kBoardCells; i < end; ++i) {
    const bool wasComplete = model.completed();
    const pr::OfferOutcome outcome = model.OfferCell(data[i] % 18 - 1);
    CheckPath(model, layout);
    if (!wasComplete && model.completed()) {
      dg::fuzz::Require(outcome == pr::OfferOutcome::Step, "only a forward step completes the board");
      dg::fuzz::Require(static_cast<int>(model.path().size()) + layout.obstaclesCount == pr::kBoardCells,
                        "a complete path and the obstacles cover the board");
    }
  }
  return 0;
}
