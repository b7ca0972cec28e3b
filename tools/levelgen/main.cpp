// levelgen: adds generated layouts to the level data after the hand-made ones.
//
//   levelgen [--seed S] [--count N] [--keep K] [--continue] [--data FILE] [--out FILE]
//
// Reads FILE (default: the shipped assets/Data/LevelData.json), keeps its levels 1–K
// (default 20) exactly as they are, and writes them followed by N (default 280) new
// layouts, ids K+1 on, to --out (default: FILE itself). With --continue the new levels go
// on up the curve from the kept ones: their bands start no easier than the mean of the last
// ten kept levels. Run jsonfmt on the assets after.
// Exits 2 on a usage or file error.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "puzzle/level_generator.h"
#include "puzzle/path_rules.h"
#include "puzzle/path_solver.h"
#include "services/game_data.h"

namespace {

bool ParseNumber(const char* text, long long& out) {
  char* end = nullptr;
  out = std::strtoll(text, &end, 10);
  return *text != '\0' && *end == '\0' && out >= 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string data = std::string(DG_SOURCE_DIR) + "/assets/Data/LevelData.json", out;
  long long seed = 15, count = 280, keep = 20;
  bool continueCurve = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--continue") {
      continueCurve = true;
      continue;
    }
    bool ok = i + 1 < argc;
    if (ok && a == "--seed") ok = ParseNumber(argv[++i], seed);
    else if (ok && a == "--count") ok = ParseNumber(argv[++i], count) && count <= 100000;
    else if (ok && a == "--keep") ok = ParseNumber(argv[++i], keep) && keep <= 100000;
    else if (ok && a == "--data") data = argv[++i];
    else if (ok && a == "--out") out = argv[++i];
    else ok = false;
    if (!ok) {
      std::fprintf(stderr,
                   "usage: levelgen [--seed S] [--count N] [--keep K] [--continue] [--data FILE] [--out FILE]\n");
      return 2;
    }
  }
  if (out.empty()) out = data;

  std::ifstream in(data, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  nlohmann::json j = nlohmann::json::parse(buffer.str(), nullptr, false, true);
  std::string error;
  std::optional<dg::LevelData> levels = j.is_discarded() ? std::nullopt : dg::LevelDataFromJson(j, &error);
  if (!in || !levels) {
    std::fprintf(stderr, "levelgen: cannot read the level data in %s %s\n", data.c_str(), error.c_str());
    return 2;
  }

  std::map<int, std::string> kept;
  dg::levelgen::Options options;
  options.seed = static_cast<uint64_t>(seed);
  options.count = static_cast<int>(count);
  for (const dg::LevelProperty& p : levels->LevelProperties_) {
    int id = std::atoi(p.LevelID.c_str());
    if (std::to_string(id) != p.LevelID || id < 1 || id > keep) continue;
    kept.emplace(id, p.LevelInfo);
    if (auto codes = dg::ParseLevelInfo(p.LevelInfo)) options.avoid.push_back(*codes);
  }

  if (continueCurve && !kept.empty()) {
    // The last band of the kept levels, as the solver rates them.
    double sum = 0;
    int rated = 0;
    for (auto it = kept.rbegin(); it != kept.rend() && rated < options.bandLength; ++it, ++rated)
      if (auto codes = dg::ParseLevelInfo(it->second))
        sum += std::max(0.0, dg::SolveLevel(dg::path_rules::LayoutFromValues(*codes), 0).difficultyBits());
    options.floor = rated > 0 ? sum / rated : 0;
    std::printf("levelgen: the new bands start at difficulty %.2f\n", options.floor);
  }
  std::vector<dg::levelgen::Layout> made = dg::levelgen::Generate(options);
  nlohmann::json list = nlohmann::json::array();
  for (const auto& [id, info] : kept) list.push_back({{"LevelID", std::to_string(id)}, {"LevelInfo", info}});
  int next = kept.empty() ? 1 : kept.rbegin()->first + 1;
  for (const auto& layout : made)
    list.push_back({{"LevelID", std::to_string(next++)}, {"LevelInfo", dg::levelgen::LevelInfoText(layout.codes)}});

  std::ofstream file(out, std::ios::binary);
  file << nlohmann::json{{"_LevelProperties", list}}.dump(2) << "\n";
  if (!file) {
    std::fprintf(stderr, "levelgen: cannot write %s\n", out.c_str());
    return 2;
  }
  std::printf("levelgen: %zu kept, %zu made (seed %lld) -> %s\n", kept.size(), made.size(), seed, out.c_str());
  return made.size() == static_cast<size_t>(count) ? 0 : 1;
}
