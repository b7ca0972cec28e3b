/*
 * Builds a small source tree in a temporary folder, runs the layer check over it and looks at the
 * problem lines that come back. The fixture's constructor writes a tree that keeps the order, so a
 * test first adds or overwrites the files that matter to it and then calls Run, which checks the
 * tree as it stands at that moment. Passing cases compare the joined lines with an empty string;
 * failing ones search for part of a line, so other problems may be reported beside it. The last
 * test checks the real checkout.
 */
#include "layer_rules.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace dg::layers {
namespace {

namespace fs = std::filesystem;

bool AnyContains(const std::vector<std::string>& lines, const std::string& part) {
  for (const std::string& l : lines)
    if (l.find(part) != std::string::npos) return true;
  return false;
}

// No problems give an empty string, so comparing with "" asserts a clean result and prints every
// problem when it fails.
std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& l : lines) all += l + "\n";
  return all;
}

// A small checkout of its own: the document and a few folders that keep the order.
class LayerRulesTest : public ::testing::Test {
 protected:
  LayerRulesTest() {
    // The order comes from the checker itself, so this document agrees with it even after the
    // layers change.
    Write("docs/ARCHITECTURE.md", "# Architecture\n\nLayer order: " + OrderLine() + "\n");
    Write("src/platform/engine/world.h", "#pragma once\n#include <string>\n");
    Write("src/core/singleton.h", "#pragma once\n#include \"platform/engine/world.h\"\n");
    // The tree holds no services/wallet.h, yet it must pass: an include is judged by its path, not
    // by whether the file exists.
    Write("src/services/wallet.cpp", "#include \"services/wallet.h\"\n#include \"core/singleton.h\"\n");
    Write("src/panels/ui_manager.h", "#pragma once\n#include \"services/wallet.h\"\n#include \"core/singleton.h\"\n");
    Write("app/diamondgrove/main.cpp", "#include \"diamondgrove/args.h\"\n#include \"panels/ui_manager.h\"\n");
  }

  void Write(const std::string& relative, const std::string& text) {
    const fs::path p = fs::path(folder_.path()) / relative;
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
  }

  std::vector<std::string> Run() { return Check(folder_.path()); }

  testing::TempFolder folder_;
};

TEST_F(LayerRulesTest, IncludesOfLowerLayersAndOfTheSameFolderPass) { EXPECT_EQ(Joined(Run()), ""); }

TEST_F(LayerRulesTest, AnIncludeOfAHigherLayerIsNamedWithItsFileAndLine) {
  Write("src/core/state_machine.cpp", "#include \"core/state_machine.h\"\n\n  #  include \"flow/game_manager.h\"\n");
  const auto problems = Run();
  EXPECT_TRUE(AnyContains(problems, "src/core/state_machine.cpp:3: core includes flow/game_manager.h, a higher layer"))
      << Joined(problems);
}

TEST_F(LayerRulesTest, TheEngineLayerIncludesNoGameFolderAndTheGameNotTheProgram) {
  Write("src/platform/render/renderer.cpp", "#include \"tree/money_game_board.h\"\n");
  Write("src/flow/game_manager.cpp", "#include \"diamondgrove/driver.h\"\n");
  const auto problems = Run();
  EXPECT_TRUE(AnyContains(problems, "src/platform/render/renderer.cpp:1: platform includes tree/money_game_board.h"))
      << Joined(problems);
  EXPECT_TRUE(AnyContains(problems, "src/flow/game_manager.cpp:1: flow includes diamondgrove/driver.h"))
      << Joined(problems);
}

TEST_F(LayerRulesTest, TwoFoldersIncludingEachOtherAreReportedAsACycle) {
  // One include is enough, since the fixture's wallet.cpp already includes core/singleton.h and
  // closes the loop.
  Write("src/core/hooks.cpp", "#include \"services/wallet.h\"\n");
  const auto problems = Run();
  EXPECT_TRUE(AnyContains(problems, "cycle between folders: core → services (src/core/hooks.cpp:1) services → core"))
      << Joined(problems);
}

TEST_F(LayerRulesTest, AFolderWithoutAPlaceAndADifferentDocumentFail) {
  Write("src/extras/thing.cpp", "#include \"core/singleton.h\"\n");
  // This replaces the fixture's document, so one run has to report both the unplaced folder and
  // the differing order.
  Write("docs/ARCHITECTURE.md", "Layer order: platform → core\n");
  const auto problems = Run();
  EXPECT_TRUE(AnyContains(problems, "src/extras has no place in the layer order")) << Joined(problems);
  EXPECT_TRUE(AnyContains(problems, "docs/ARCHITECTURE.md writes the layer order \"platform → core\""))
      << Joined(problems);
}

TEST_F(LayerRulesTest, IncludesInCommentsOrStringsAreNotIncludes) {
  // Both paths name flow, which is above core, so reading either as an include would give a
  // problem.
  Write("src/core/notes.h", "// #include \"flow/game_manager.h\"\nconst char* k = \"#include \\\"flow/x.h\\\"\";\n");
  EXPECT_EQ(Joined(Run()), "");
}

TEST(LayerRulesOnTheCheckout, TheGameKeepsItsLayers) { EXPECT_EQ(Joined(Check(DG_SOURCE_DIR)), ""); }

}  // namespace
}  // namespace dg::layers
