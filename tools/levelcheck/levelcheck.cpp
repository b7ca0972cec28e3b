// levelcheck: reads the level layouts (assets/Data/LevelData.json), finds every way to
// finish each one under the board's own rules and prints, per level, whether it can be
// finished, how many paths finish it, whether every one of them needs a step from the end
// of a row to the start of the next, and how hard it is for a player who picks at random.
//
//   levelcheck [FILE] [--examples N]     (N example paths per level, default 1)
//
// Exits 1 when a layout the game needs (ids 1–20) is missing, malformed, cannot be
// finished or can only be finished through a row wrap; 2 on a usage or file error.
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

#include "puzzle/path_rules.h"
#include "puzzle/path_solver.h"
#include "services/game_data.h"

namespace {

constexpr int kFirstLevel = 1;
constexpr int kLastLevel = 20;  // the game cycles through layouts 1–20

struct Options {
  std::string file = std::string(DG_SOURCE_DIR) + "/assets/Data/LevelData.json";
  int examples = 1;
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
    std::fprintf(stderr, "usage: levelcheck [LevelData.json] [--examples N]\n");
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
  for (int id = kFirstLevel; id <= kLastLevel; ++id)
    if (!levels.count(id)) fail("level " + std::to_string(id) + " has no layout (the game needs ids 1-20)");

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

    bool needed = id >= kFirstLevel && id <= kLastLevel;
    std::string name = "level " + std::to_string(id);
    if (layout.missingValues > 0)
      fail(name + ": LevelInfo has " + std::to_string(values.size()) + " cell codes, expected 16");
    if (needed && !r.solvable()) fail(name + ": cannot be finished");
    if (needed && r.needsRowWrap()) fail(name + ": can only be finished through a row-end to row-start step");
  }
  if (!problems.empty()) {
    for (const std::string& p : problems) std::printf("FAIL %s\n", p.c_str());
    std::printf("%zu problem(s) in %s\n", problems.size(), options.file.c_str());
    return 1;
  }
  std::printf("all %zu layouts can be finished without a row wrap\n", levels.size());
  return 0;
}
