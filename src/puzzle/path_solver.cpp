#include "puzzle/path_solver.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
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

// Depth-first search for one finish from `model`, stopping at the first; with
// `allowWrap` false no row-wrap step is taken. Appends the finishing path to `out`.
bool FindFinish(const PathModel& model, bool allowWrap, std::vector<int>& out) {
  if (model.completed()) {
    out = model.path();
    return true;
  }
  int end = model.path().empty() ? 0 : model.path().back();
  for (int id = 1; id <= model.cellCount(); ++id) {
    if (end != 0 && !path_rules::Adjacent(end, id)) continue;  // the rules refuse it anyway
    if (!allowWrap && end != 0 && path_rules::IsRowWrap(end, id)) continue;
    PathModel next = model;
    OfferOutcome outcome = next.OfferCell(id);
    if (outcome != OfferOutcome::Start && outcome != OfferOutcome::Step) continue;
    if (FindFinish(next, allowWrap, out)) return true;
  }
  return false;
}

bool FindFinishPreferringNoWrap(const PathModel& model, std::vector<int>& out) {
  return FindFinish(model, false, out) || FindFinish(model, true, out);
}

}  // namespace

PathHint HintForPath(const path_rules::LevelLayout& layout, const std::vector<int>& drawn, int count) {
  // Replay the drawn path as the finger made it, keeping each start it passes through so
  // the longest one that can still be finished is at hand without replaying again.
  std::vector<PathModel> starts;
  starts.reserve(drawn.size() + 1);
  starts.emplace_back(layout);
  for (int id : drawn) {
    PathModel next = starts.back();
    OfferOutcome outcome = next.OfferCell(id);
    if (outcome != OfferOutcome::Start && outcome != OfferOutcome::Step) break;  // not a path the board holds
    starts.push_back(std::move(next));
  }
  // Cells after one the rules refuse are not on the board's path; the hint reads the rest.
  const size_t drawnLength = starts.size() - 1;
  PathHint hint;
  std::vector<int> finish;
  if (FindFinishPreferringNoWrap(starts.back(), finish)) {
    hint.kind = PathHint::Kind::Next;
    size_t to = std::min(finish.size(), drawnLength + static_cast<size_t>(std::max(count, 0)));
    hint.cells.assign(finish.begin() + static_cast<std::ptrdiff_t>(drawnLength),
                      finish.begin() + static_cast<std::ptrdiff_t>(to));
    return hint;
  }
  // Longest start first: the player wants to undo as little as possible.
  for (size_t k = drawnLength; k-- > 1;) {
    if (!FindFinishPreferringNoWrap(starts[k], finish)) continue;
    hint.kind = PathHint::Kind::BackUp;
    hint.cells = {starts[k].path().back()};
    return hint;
  }
  return hint;
}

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
