// The level, upgrade and card-picture assets, read the way the game reads them (JSON with
// comments, then the records by member name), and every level's cell codes laid out on
// the board. Any text is read or refused with a reason naming the asset.
#include <nlohmann/json.hpp>

#include "fuzz_support.h"
#include "puzzle/path_rules.h"
#include "services/game_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (dg::fuzz::QuietLog(), true);
  (void)quiet;
  const nlohmann::json j = nlohmann::json::parse(dg::fuzz::Text(data, size), nullptr, false, true);
  if (j.is_discarded()) return 0;
  std::string error;
  if (const auto levels = dg::LevelDataFromJson(j, &error)) {
    for (const dg::LevelProperty& level : levels->LevelProperties_) {
      const auto values = dg::ParseLevelInfo(level.LevelInfo);
      if (!values) continue;
      const auto layout = dg::path_rules::LayoutFromValues(*values);
      dg::fuzz::Require(layout.maxProcessCount + layout.obstaclesCount <= dg::path_rules::kBoardCells,
                        "a layout counts no more cells than the board has");
    }
  } else {
    dg::fuzz::Require(!error.empty(), "refused level data says why");
  }
  error.clear();
  if (!dg::UpgradeDataFromJson(j, &error)) dg::fuzz::Require(!error.empty(), "refused upgrade data says why");
  error.clear();
  if (!dg::GameResourcesFromJson(j, &error)) dg::fuzz::Require(!error.empty(), "refused card pictures say why");
  return 0;
}
