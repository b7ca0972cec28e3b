#include "flow/game_wiring.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "core/seams.h"
#include "flow/game_hooks.h"
#include "platform/engine/resources.h"
#include "support/game_test.h"

namespace dg {
namespace {

namespace fs = std::filesystem;

// Every component type named in a template or scene under `node`.
void CollectTypes(const nlohmann::json& node, std::set<std::string>& types) {
  if (node.is_object()) {
    if (auto c = node.find("components"); c != node.end() && c->is_array())
      for (const auto& comp : *c)
        if (comp.is_object() && comp.contains("type") && comp["type"].is_string())
          types.insert(comp["type"].get<std::string>());
    for (const auto& [key, value] : node.items()) CollectTypes(value, types);
  } else if (node.is_array()) {
    for (const auto& value : node) CollectTypes(value, types);
  }
}

using GameWiringTest = testing::GameTest;

// The list in RegisterGameComponents is the only registration there is: a type missing
// from it leaves every template naming it without that component.
TEST_F(GameWiringTest, EveryComponentTypeTheShippedTemplatesNameIsRegistered) {
  const fs::path assets = fs::path(DG_SOURCE_DIR) / "assets";
  // The renderer's sample scene, whose components the program registers itself.
  const fs::path sampleScene = assets / "Scenes" / "90.json";
  std::set<std::string> types;
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(assets)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".json" || entry.path() == sampleScene) continue;
    std::ifstream in(entry.path());
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << entry.path();
    CollectTypes(j, types);
    ++files;
  }
  ASSERT_GT(files, 0);
  for (const char* game : {"GameManager", "MainManager", "BoardControl", "MoneyGameBoard", "RedeemPanel"})
    EXPECT_TRUE(types.count(game)) << game << " is named by no template: the walk found the wrong folder";
  for (const std::string& type : types)
    EXPECT_TRUE(ComponentRegistry::Instance().Has(type)) << "\"" << type << "\" is not registered";
}

TEST_F(GameWiringTest, WiringFillsEverySeamAndFlowHook) {
  seams() = Seams{};
  gameHooks() = GameHooks{};
  WireGameHooks();
  const Seams& s = seams();
  EXPECT_TRUE(s.changeState && s.currentState && s.showRewardedVideo && s.showBannerAd && s.hideBannerAd);
  EXPECT_TRUE(gameHooks().pushPanel);
  // Without a game scene the state hooks do what no game manager means: nothing, none.
  ChangeGameState(State::GameState);
  EXPECT_FALSE(CurrentGameState().has_value());
}

TEST_F(GameWiringTest, LoadedGameSceneAnswersTheStateSeam) {
  LoadScene(1);
  ASSERT_TRUE(CurrentGameState().has_value());
  ChangeGameState(State::GameState);
  EXPECT_EQ(CurrentGameState(), State::GameState);
  ChangeGameState(State::MenuState);
  EXPECT_EQ(CurrentGameState(), State::MenuState);
}

}  // namespace
}  // namespace dg
