#include "puzzle/path_solver.h"

#include <cmath>
#include <limits>

#include "puzzle/path_model.h"

namespace dg {
namespace {

using path_rules::OfferOutcome;

bool HasRowWrap(const std::vector<int>& path) {
  for (size_t i = 1; i < path.size(); ++i)
    if (path_rules::IsRowWrap(path[i - 1], path[i])) return true;
  return false;
}

class Search {
 public:
  Search(SolveReport& report, int keepExamples) : report_(report), keep_(keepExamples) {}

  // Explores every continuation of `model`; returns the random player's chance to win
  // from here.
  double Explore(const PathModel& model) {
    ++report_.positions;
    if (model.completed()) {
      Record(model.path());
      return 1.0;
    }
    double chanceSum = 0;
    int moves = 0;
    for (int id = 1; id <= model.cellCount(); ++id) {
      PathModel next = model;
      OfferOutcome outcome = next.OfferCell(id);
      if (outcome != OfferOutcome::Start && outcome != OfferOutcome::Step) continue;
      ++moves;
      chanceSum += Explore(next);
    }
    if (moves == 0) {
      ++report_.deadEnds;
      return 0.0;
    }
    return chanceSum / moves;
  }

 private:
  void Record(const std::vector<int>& path) {
    ++report_.solutions;
    bool wraps = HasRowWrap(path);
    if (!wraps) ++report_.solutionsWithoutWrap;
    if (keep_ <= 0) return;
    auto& examples = report_.examples;
    if (static_cast<int>(examples.size()) < keep_) {
      examples.push_back(path);
    } else if (!wraps) {
      // Prefer paths a player would draw: replace the first example that wraps.
      for (auto& e : examples)
        if (HasRowWrap(e)) {
          e = path;
          break;
        }
    }
    if (!wraps) {
      // Keep wrap-free examples ahead of the others.
      for (size_t i = examples.size(); i-- > 1;)
        if (HasRowWrap(examples[i - 1]) && !HasRowWrap(examples[i])) std::swap(examples[i - 1], examples[i]);
    }
  }

  SolveReport& report_;
  int keep_;
};

}  // namespace

double SolveReport::difficultyBits() const {
  if (randomWinChance <= 0) return std::numeric_limits<double>::infinity();
  return -std::log2(randomWinChance);
}

SolveReport SolveLevel(const path_rules::LevelLayout& layout, int keepExamples) {
  SolveReport report;
  Search search(report, keepExamples);
  report.randomWinChance = search.Explore(PathModel(layout));
  return report;
}

}  // namespace dg
