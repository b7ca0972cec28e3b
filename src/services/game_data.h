#pragma once
// The game's data assets, as records filled from their JSON by member name:
//   Data/LevelData      {"_LevelProperties": [{"LevelID": "1", "LevelInfo": "1-6-…"}, …]}
//   Data/UpgradeData    {"_LevelProperties": [{"ProfitStandard": 2, "UpgradeStandard": 12}, …]}
//   Data/GameResources  {"ExchangeSprites": ["Art/Cards/paypal.svg", …], "ExchangeSpritesIcon": […]}
// A picture is the sprite's resource path ("Art/Cards/paypal.svg").
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace dg {

class Resources;

struct LevelProperty {
  std::string LevelID;    // a decimal integer: the level identifier
  std::string LevelInfo;  // the 16 cell codes of the board joined by '-', in cell order
};

struct LevelData {
  std::vector<LevelProperty> LevelProperties_;  // "_LevelProperties"
};

struct UpgradeProperty {
  int ProfitStandard = 0;   // diamonds per tap at this upgrade
  int UpgradeStandard = 0;  // diamond price of this upgrade
};

struct UpgradeData {
  std::vector<UpgradeProperty> LevelProperties_;  // "_LevelProperties"
};

struct GameResourcesData {
  std::vector<std::string> ExchangeSprites;      // one per ExchangeType, by value
  std::vector<std::string> ExchangeSpritesIcon;  // small card icons
};

// Each reads its record from parsed JSON; nullopt with *error naming the asset, the
// member and what was expected when the JSON does not hold the record.
std::optional<LevelData> LevelDataFromJson(const nlohmann::json& j, std::string* error);
std::optional<UpgradeData> UpgradeDataFromJson(const nlohmann::json& j, std::string* error);
std::optional<GameResourcesData> GameResourcesFromJson(const nlohmann::json& j, std::string* error);

// Loads "Data/LevelData", "Data/UpgradeData", "Data/GameResources" through the World's
// resources; nullopt with an error line naming the asset when missing or malformed.
std::optional<LevelData> LoadLevelData(Resources& resources);
std::optional<UpgradeData> LoadUpgradeData(Resources& resources);
std::optional<GameResourcesData> LoadGameResources(Resources& resources);

// "1-6-0-…" → {1, 6, 0, …}; nullopt when a piece is not a decimal integer.
std::optional<std::vector<int>> ParseLevelInfo(std::string_view text);

}  // namespace dg
