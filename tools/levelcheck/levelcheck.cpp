// levelcheck: reads the level layouts (assets/Data/LevelData.json), finds every way to
// finish each one under the board's own rules and prints, per level, whether it can be
// finished, how many paths finish it, whether every one of them needs a step from the end
// of a row to the start of the next, and how hard it is for a player who picks at random.
//
// After the table it prints the difficulty curve, ten levels a line, and with --plot
// draws it as a PNG (one bar per level).
//
//   levelcheck [FILE] [--examples N] [--min M] [--plot FILE.png]
//     N example paths per level (default 1); M layouts at least (default 1000)
//
// Exits 1 when a layout is malformed, cannot be finished or can only be finished through a
// row wrap, when the ids do not run 1, 2, 3… without a gap, when two layouts are the same
// board turned or mirrored, or when there are fewer than M; 2 on a usage or file error.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "levelgen/curve_plot.h"
#include "puzzle/level_generator.h"
#include "puzzle/path_rules.h"
#include "puzzle/path_solver.h"
#include "services/game_data.h"

namespace {

constexpr int kFirstLevel = 1;
constexpr int kCurveLine = 10;  // levels per line of the printed curve

struct Options {
  std::string file = std::string(DG_SOURCE_DIR) + "/assets/Data/LevelData.json";
  int examples = 1;
  int minimum = 1000;  // the game ships at least this many layouts
  std::string plot;    // PNG of the curve, when given
};

bool ParseInt(const std::string& text, int& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 10);
  if (*end != '\0' || v < -1000000 || v > 1000000) return false;
  out = static_cast<int>(v);
  return true;
}

bool ParseArgs(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--examples" && i + 1 < argc) {
      if (!ParseInt(argv[++i], o.examples) || o.examples < 0) return false;
    } else if (a == "--min" && i + 1 < argc) {
      if (!ParseInt(argv[++i], o.minimum) || o.minimum < 0) return false;
    } else if (a == "--plot" && i + 1 < argc) {
      o.plot = argv[++i];
    } else if (!a.empty() && a[0] == '-') {
      return false;
    } else {
      o.file = a;
    }
  }
  return true;
}

std::string Layout(const dg::path_rules::LevelLayout& layout) {
  // The board as four rows: numbers, # obstacle, D diamond, . plain, _ empty.
  std::string s;
  for (size_t j = 0; j < layout.cells.size(); ++j) {
    const auto& c = layout.cells[j];
    char ch = '_';
    switch (c.type) {
      case dg::GridType::Number: ch = static_cast<char>('0' + c.numberPoint); break;
      case dg::GridType::Obstacles: ch = '#'; break;
      case dg::GridType::Diamond_GetN: ch = 'D'; break;
      case dg::GridType::Diamond_GetY: ch = '.'; break;
      case dg::GridType::Empty: ch = '_'; break;
    }
    s += ch;
    if (j % dg::path_rules::kRowLength == dg::path_rules::kRowLength - 1 && j + 1 < layout.cells.size()) s += '/';
  }
  return s;
}

std::string PathText(const std::vector<int>& path) {
  std::string s;
  for (size_t i = 0; i < path.size(); ++i) s += (i ? "-" : "") + std::to_string(path[i]);
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseArgs(argc, argv, options)) {
    std::fprintf(stderr, "usage: levelcheck [LevelData.json] [--examples N] [--min M] [--plot FILE.png]\n");
    return 2;
  }
  std::ifstream in(options.file, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "levelcheck: cannot read %s\n", options.file.c_str());
    return 2;
  }
  std::stringstream buffer;
  buffer << in.rdbuf();
  nlohmann::json j = nlohmann::json::parse(buffer.str(), nullptr, false, true);
  if (j.is_discarded()) {
    std::fprintf(stderr, "levelcheck: %s is not valid JSON\n", options.file.c_str());
    return 2;
  }
  std::string error;
  std::optional<dg::LevelData> data = dg::LevelDataFromJson(j, &error);
  if (!data) {
    std::fprintf(stderr, "levelcheck: %s: %s\n", options.file.c_str(), error.c_str());
    return 1;
  }

  // Problems are listed after the table.
  std::vector<std::string> problems;
  auto fail = [&problems](const std::string& message) { problems.push_back(message); };

  std::map<int, std::vector<int>> levels;
  for (size_t i = 0; i < data->LevelProperties_.size(); ++i) {
    const dg::LevelProperty& p = data->LevelProperties_[i];
    std::string where = "_LevelProperties[" + std::to_string(i) + "]";
    int id = 0;
    if (!ParseInt(p.LevelID, id)) {
      fail(where + ": LevelID \"" + p.LevelID + "\" is not a decimal integer");
      continue;
    }
    std::optional<std::vector<int>> values = dg::ParseLevelInfo(p.LevelInfo);
    if (!values) {
      fail(where + " (level " + std::to_string(id) + "): LevelInfo \"" + p.LevelInfo +
           "\" must be decimal cell codes joined by '-'");
      continue;
    }
    if (!levels.emplace(id, *values).second) fail(where + ": level " + std::to_string(id) + " is listed twice");
  }
  // The game plays layouts by id from 1 and cycles when it runs past the last, so a gap
  // would be a level with no board.
  int last = levels.empty() ? 0 : levels.rbegin()->first;
  for (int id = kFirstLevel; id <= last; ++id)
    if (!levels.count(id))
      fail("level " + std::to_string(id) + " has no layout (ids must run 1.." + std::to_string(last) + ")");
  if (static_cast<int>(levels.size()) < options.minimum)
    fail(std::to_string(levels.size()) + " layouts, the game needs at least " + std::to_string(options.minimum));
  std::map<std::vector<int>, int> boards;  // turned-and-mirrored key → first level with it
  std::vector<double> curve;

  std::printf("%5s  %-19s  %-8s  %9s  %7s  %-9s  %10s  %14s  %9s\n", "level", "board", "solvable", "solutions",
              "no-wrap", "wrap-only", "difficulty", "random win", "dead ends");
  for (const auto& [id, values] : levels) {
    dg::path_rules::LevelLayout layout = dg::path_rules::LayoutFromValues(values);
    dg::SolveReport r = dg::SolveLevel(layout, options.examples);
    char chance[32] = "never";
    if (r.randomWinChance > 0) std::snprintf(chance, sizeof chance, "1 in %.1f", 1.0 / r.randomWinChance);
    char difficulty[32] = "-";
    if (!std::isinf(r.difficultyBits()))
      std::snprintf(difficulty, sizeof difficulty, "%.2f", std::max(0.0, r.difficultyBits()));
    std::printf("%5d  %-19s  %-8s  %9lld  %7lld  %-9s  %10s  %14s  %9lld\n", id, Layout(layout).c_str(),
                r.solvable() ? "yes" : "NO", static_cast<long long>(r.solutions),
                static_cast<long long>(r.solutionsWithoutWrap), r.needsRowWrap() ? "YES" : "no", difficulty, chance,
                static_cast<long long>(r.deadEnds));
    for (const auto& path : r.examples) std::printf("       path %s\n", PathText(path).c_str());

    std::string name = "level " + std::to_string(id);
    if (layout.missingValues > 0 || values.size() != static_cast<size_t>(dg::path_rules::kBoardCells))
      fail(name + ": LevelInfo has " + std::to_string(values.size()) + " cell codes, expected 16");
    if (!r.solvable()) fail(name + ": cannot be finished");
    if (r.needsRowWrap()) fail(name + ": can only be finished through a row-end to row-start step");
    auto [first, fresh] = boards.emplace(dg::levelgen::CanonicalForm(values), id);
    if (!fresh) fail(name + ": the same board as level " + std::to_string(first->second) + " (turned or mirrored)");
    curve.push_back(r.solvable() ? std::max(0.0, r.difficultyBits()) : 0.0);
  }

  // The curve: mean and hardest of every ten levels, and the easiest as the rest.
  std::printf("difficulty curve (bits: 0 = every move wins, +1 = half the random players)\n");
  for (size_t at = 0; at < curve.size(); at += kCurveLine) {
    size_t end = std::min(curve.size(), at + kCurveLine);
    double sum = 0, high = 0, low = curve[at];
    for (size_t k = at; k < end; ++k) sum += curve[k], high = std::max(high, curve[k]), low = std::min(low, curve[k]);
    double mean = sum / static_cast<double>(end - at);
    std::printf("  %4zu-%-4zu mean %5.2f  easiest %5.2f  hardest %5.2f  %s\n", at + 1, end, mean, low, high,
                std::string(static_cast<size_t>(std::lround(mean * 4)), '#').c_str());
  }
  if (!options.plot.empty()) {
    std::string plotError;
    if (!dg::levelgen::WriteCurvePng(curve, options.plot, &plotError)) {
      std::fprintf(stderr, "levelcheck: %s\n", plotError.c_str());
      return 2;
    }
    std::printf("curve drawn in %s\n", options.plot.c_str());
  }
  if (!problems.empty()) {
    for (const std::string& p : problems) std::printf("FAIL %s\n", p.c_str());
    std::printf("%zu problem(s) in %s\n", problems.size(), options.file.c_str());
    return 1;
  }
  std::printf("all %zu layouts can be finished without a row wrap, none repeats another\n", levels.size());
  return 0;
}
