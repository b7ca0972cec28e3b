/*
 * Turns the three JSON data assets into plain records, and a layout text into its cell codes. Each
 * Load function passes its path and parser to LoadWith, which fetches the JSON, runs the parser
 * and logs a failure. Parsing is all or nothing: the first bad entry discards the whole asset,
 * while an empty array is accepted and gives an empty record. LevelInfo stays text in the record;
 * ParseLevelInfo is a separate step for the caller.
 */
#include "services/game_data.h"

#include <charconv>

#include <nlohmann/json.hpp>

#include "platform/engine/json_record.h"
#include "platform/engine/resources.h"
#include "platform/log/log.h"

namespace dg {
namespace {

constexpr char kLevelDataPath[] = "Data/LevelData";
constexpr char kUpgradeDataPath[] = "Data/UpgradeData";
constexpr char kGameResourcesPath[] = "Data/GameResources";

// Sets the message if the caller wants one; the false result lets StringArray report and leave in
// a single statement.
bool Fail(std::string* error, std::string message) {
  if (error) *error = std::move(message);
  return false;
}

constexpr char kTopic[] = "data asset";

// Gives null both for a missing member and for one that is not an array, so callers need one check
// and one message.
const nlohmann::json* Array(const nlohmann::json& j, const char* member) {
  const nlohmann::json* found = JsonRecord(j, member, kTopic).Member(member);
  return found && found->is_array() ? found : nullptr;
}

bool StringArray(const nlohmann::json& j, const char* asset, const char* member, std::vector<std::string>& out,
                 std::string* error) {
  const nlohmann::json* arr = Array(j, member);
  if (!arr) return Fail(error, std::string(asset) + ": \"" + member + "\" must be an array of texts");
  for (size_t i = 0; i < arr->size(); ++i) {
    if (!(*arr)[i].is_string())
      return Fail(error, std::string(asset) + ": " + member + "[" + std::to_string(i) + "] must be a text");
    // Texts read before a bad element stay in out, so a caller must drop out when this returns
    // false, as GameResourcesFromJson does with its whole record.
    out.push_back((*arr)[i].get<std::string>());
  }
  return true;
}

template <class T>
std::optional<T> LoadWith(Resources& resources, const char* path,
                          std::optional<T> (*parse)(const nlohmann::json&, std::string*)) {
  const nlohmann::json* j = resources.LoadJson(path);
  if (!j) {
    log::Error(std::string("data asset \"") + path + "\" is missing or is not JSON");
    return std::nullopt;
  }
  std::string error;
  std::optional<T> data = parse(*j, &error);
  // Each of the three parsers fills error before it gives nullopt, so the line logged here is not
  // empty; a new parser must do the same.
  if (!data) log::Error(error);
  return data;
}

}  // namespace

std::optional<std::vector<int>> ParseLevelInfo(std::string_view text) {
  std::vector<int> codes;
  while (true) {
    size_t dash = text.find('-');
    std::string_view piece = text.substr(0, dash);
    int value = 0;
    auto r = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    // "1-6-0" gives 1, 6 and 0. An empty piece, as in "1--6" or after a trailing '-', refuses the
    // whole text, so no code can be negative: "-3" starts with an empty piece.
    if (piece.empty() || r.ec != std::errc() || r.ptr != piece.data() + piece.size()) return std::nullopt;
    codes.push_back(value);
    if (dash == std::string_view::npos) break;
    text.remove_prefix(dash + 1);
  }
  return codes;
}

std::optional<LevelData> LevelDataFromJson(const nlohmann::json& j, std::string* error) {
  const nlohmann::json* arr = Array(j, "_LevelProperties");
  if (!arr) {
    Fail(error, std::string(kLevelDataPath) + ": \"_LevelProperties\" must be an array");
    return std::nullopt;
  }
  LevelData data;
  for (size_t i = 0; i < arr->size(); ++i) {
    // The index goes into the message so a bad entry can be found: the third one reads
    // "Data/LevelData: _LevelProperties[2]".
    std::string where = std::string(kLevelDataPath) + ": _LevelProperties[" + std::to_string(i) + "]";
    const JsonRecord e((*arr)[i], where, kTopic);
    LevelProperty level;
    if (!e.Take("LevelID", level.LevelID) || !e.Take("LevelInfo", level.LevelInfo)) {
      Fail(error, where + " must hold the texts \"LevelID\" and \"LevelInfo\"");
      return std::nullopt;
    }
    data.LevelProperties_.push_back(std::move(level));
  }
  return data;
}

std::optional<UpgradeData> UpgradeDataFromJson(const nlohmann::json& j, std::string* error) {
  const nlohmann::json* arr = Array(j, "_LevelProperties");
  if (!arr) {
    Fail(error, std::string(kUpgradeDataPath) + ": \"_LevelProperties\" must be an array");
    return std::nullopt;
  }
  UpgradeData data;
  for (size_t i = 0; i < arr->size(); ++i) {
    std::string where = std::string(kUpgradeDataPath) + ": _LevelProperties[" + std::to_string(i) + "]";
    const JsonRecord e((*arr)[i], where, kTopic);
    UpgradeProperty upgrade;
    // A cost beyond 32 bits is refused: wrapped, it would turn into a cheap or negative price.
    if (!e.Take("ProfitStandard", upgrade.ProfitStandard) || !e.Take("UpgradeStandard", upgrade.UpgradeStandard)) {
      Fail(error, where + " must hold the 32-bit integers \"ProfitStandard\" and \"UpgradeStandard\"");
      return std::nullopt;
    }
    data.LevelProperties_.push_back(upgrade);
  }
  return data;
}

std::optional<GameResourcesData> GameResourcesFromJson(const nlohmann::json& j, std::string* error) {
  GameResourcesData data;
  // The || stops at the first list that fails, so error names that one.
  if (!StringArray(j, kGameResourcesPath, "ExchangeSprites", data.ExchangeSprites, error) ||
      !StringArray(j, kGameResourcesPath, "ExchangeSpritesIcon", data.ExchangeSpritesIcon, error))
    return std::nullopt;
  return data;
}

std::optional<LevelData> LoadLevelData(Resources& resources) {
  return LoadWith<LevelData>(resources, kLevelDataPath, &LevelDataFromJson);
}
std::optional<UpgradeData> LoadUpgradeData(Resources& resources) {
  return LoadWith<UpgradeData>(resources, kUpgradeDataPath, &UpgradeDataFromJson);
}
std::optional<GameResourcesData> LoadGameResources(Resources& resources) {
  return LoadWith<GameResourcesData>(resources, kGameResourcesPath, &GameResourcesFromJson);
}

}  // namespace dg
