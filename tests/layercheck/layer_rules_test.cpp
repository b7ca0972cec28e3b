/*
 * Builds a small source tree in a temporary folder, runs the layer check over it and compares the
 * problem lines that come back. The fixture starts from a graph, a document with its picture and
 * some source files that together give no problem, so a test breaks one thing and looks for the
 * message about it. The graph file and the document depend on each other: a test that changes the
 * graph and wants no other problem must rewrite the document as well. The LayerGraph tests call
 * the parser and the picture directly on text, and the final test checks the real checkout.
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

// Matches part of a line, so an expected text may stop before the end of the message. Other
// problems in the list do not matter here; a test that wants none compares Joined with an empty
// string.
bool AnyContains(const std::vector<std::string>& lines, const std::string& part) {
  for (const std::string& l : lines)
    if (l.find(part) != std::string::npos) return true;
  return false;
}

// No lines give an empty string, so comparing with "" both asserts that there is no problem and
// prints the problems when there are some.
std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& l : lines) all += l + "\n";
  return all;
}

// A graph of the game's shape: engine pieces, two features beside each other on one
// framework, and the program with its include alias.
constexpr const char* kGraph =
    "# a comment\n"
    "platform/log:\n"
    "platform/engine: platform/log\n"
    "platform/ui: platform/engine\n"
    "platform: platform/*\n"
    "except src/platform/engine/world.cpp: platform/ui/ui_module.h  # the widgets, for now\n"
    "\n"
    "core: platform\n"
    "services: core\n"
    "panels: services core\n"
    "puzzle: panels\n"
    "tree: panels\n"
    "flow: puzzle tree\n"
    "app: flow\n"
    "alias diamondgrove: app\n";

// A small checkout of its own: the graph, the document showing its picture, and a few
// folders that keep it.
class LayerRulesTest : public ::testing::Test {
 protected:
  // The baseline keeps every rule, so a problem found later comes from what the test itself wrote.
  LayerRulesTest() {
    Write("src/layers.txt", kGraph);
    WriteDocument();
    Write("src/platform/log/log.h", "#pragma once\n#include <string>\n");
    Write("src/platform/engine/world.h", "#pragma once\n#include \"platform/log/log.h\"\n");
    // This include goes up from the engine to the ui piece and passes through the `except` line of
    // the graph. It must stay in the baseline, because an exception that no include uses is itself
    // a problem.
    Write("src/platform/engine/world.cpp",
          "#include \"platform/engine/world.h\"\n#include \"platform/ui/ui_module.h\"\n");
    Write("src/platform/ui/ui_module.h", "#pragma once\n#include \"platform/engine/world.h\"\n");
    Write("src/core/singleton.h",
          "#pragma once\n#include \"platform/engine/world.h\"\n#include \"platform/ui/ui_module.h\"\n");
    // No wallet.h is written anywhere, yet the baseline passes: an include is judged by its path,
    // and the header need not exist.
    Write("src/services/wallet.cpp", "#include \"services/wallet.h\"\n#include \"core/singleton.h\"\n");
    // panels has no `platform` on its line. The log header is reached by way of core, which shows
    // that indirect building counts.
    Write("src/panels/panel_manager.h",
          "#pragma once\n#include \"services/wallet.h\"\n#include \"platform/log/log.h\"\n");
    Write("src/puzzle/path.cpp", "#include \"panels/panel_manager.h\"\n");
    Write("src/tree/money_tree.cpp", "#include \"panels/panel_manager.h\"\n#include \"services/wallet.h\"\n");
    Write("src/flow/game_manager.cpp", "#include \"puzzle/path.h\"\n#include \"tree/money_tree.h\"\n");
    // The program lies outside src and includes its own headers as `diamondgrove/`, which the
    // alias turns into the folder app.
    Write("app/diamondgrove/main.cpp", "#include \"diamondgrove/args.h\"\n#include \"flow/game_manager.h\"\n");
  }

  // Replaces a file that is there already. The stream is a temporary that closes at the end of its
  // statement, so the text is on disk before the next Run reads it.
  void Write(const std::string& relative, const std::string& text) {
    const fs::path p = fs::path(folder_.path()) / relative;
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
  }

  // The document as the maintainer writes it: the output of `layercheck --picture`.
  void WriteDocument(const std::string& graphText = kGraph) {
    // ASSERT_TRUE returns from the function it stands in, which must therefore return void. With a
    // graph that does not parse, no document is written.
    std::vector<std::string> problems;
    const auto graph = ParseGraph(graphText, problems);
    ASSERT_TRUE(graph) << Joined(problems);
    Write("docs/ARCHITECTURE.md", std::string("# Architecture\n\nThe layers:\n\n") + kPictureMarker + "\n```text\n" +
                                      Picture(*graph) + "```\n\nMore text.\n");
  }

  // Reads the checkout from disk again on each call, so a test may write, run, change a file and
  // run again.
  std::vector<std::string> Run() { return Check(folder_.path()); }

  // GoogleTest makes a new fixture object for each test, so files added by one test do not reach
  // another.
  testing::TempFolder folder_;
};

TEST_F(LayerRulesTest, IncludesOfWhatAFolderBuildsOnDirectlyOrBelowPass) { EXPECT_EQ(Joined(Run()), ""); }

TEST_F(LayerRulesTest, AnIncludeOutsideTheGraphIsNamedWithItsFileAndLine) {
  struct Case {
    const char* file;
    const char* text;
    const char* expected;
  } cases[] = {
      // a higher folder
      {"src/core/state_machine.cpp", "#include \"core/state_machine.h\"\n\n  #  include \"flow/game_manager.h\"\n",
       "src/core/state_machine.cpp:3: core includes flow/game_manager.h, which core does not build on"},
      // a folder beside it, either way: neither feature builds on the other
      {"src/puzzle/level.cpp", "#include \"tree/money_tree.h\"\n",
       "src/puzzle/level.cpp:1: puzzle includes tree/money_tree.h, which puzzle does not build on"},
      {"src/tree/boost.cpp", "#include \"puzzle/path.h\"\n",
       "src/tree/boost.cpp:1: tree includes puzzle/path.h, which tree does not build on"},
      // the engine includes no game folder, and its pieces keep their own graph
      {"src/platform/engine/renderer.cpp", "#include \"tree/money_tree.h\"\n",
       "src/platform/engine/renderer.cpp:1: platform/engine includes tree/money_tree.h"},
      {"src/platform/log/sink.cpp", "#include \"platform/engine/world.h\"\n",
       "src/platform/log/sink.cpp:1: platform/log includes platform/engine/world.h, which platform/log does not"},
      // the game does not include the program, whatever the alias
      {"src/flow/driver_use.cpp", "#include \"diamondgrove/driver.h\"\n",
       "src/flow/driver_use.cpp:1: flow includes diamondgrove/driver.h, which flow does not build on"},
  };
  for (const Case& c : cases) {
    // The first case has its include on the third line, after an empty one and with spaces around
    // the `#`, so both the count of lines and the loose spelling are tested.
    SCOPED_TRACE(c.file);
    Write(c.file, c.text);
    const auto problems = Run();
    EXPECT_TRUE(AnyContains(problems, c.expected)) << Joined(problems);
    // Without the removal the cases would mix: puzzle/level.cpp and tree/boost.cpp together would
    // also make a cycle.
    fs::remove(fs::path(folder_.path()) / c.file);
  }
}

TEST_F(LayerRulesTest, TwoFoldersIncludingEachOtherAreReportedAsACycle) {
  // services already includes core in the baseline, at the second line of wallet.cpp. This one
  // include closes the loop, and the message gives one include as proof for each direction.
  Write("src/core/hooks.cpp", "#include \"services/wallet.h\"\n");
  const auto problems = Run();
  EXPECT_TRUE(AnyContains(problems,
                          "cycle between folders: services → core (src/services/wallet.cpp:2) core → "
                          "services (src/core/hooks.cpp:1)"))
      << Joined(problems);
}

TEST_F(LayerRulesTest, AFolderWithoutALineFailsAndSoDoesAnEnginePieceWithout) {
  Write("src/extras/thing.cpp", "#include \"core/singleton.h\"\n");
  Write("src/platform/store/store.cpp", "#include \"platform/log/log.h\"\n");
  // Lies one folder deeper than store.cpp but counts for platform/store, so it must not add a
  // third problem.
  Write("src/platform/store/sqlite/table.cpp", "#include \"platform/log/log.h\"\n");
  const auto problems = Run();
  EXPECT_TRUE(AnyContains(problems, "src/extras has no line in src/layers.txt")) << Joined(problems);
  EXPECT_TRUE(AnyContains(problems, "src/platform/store has no line in src/layers.txt")) << Joined(problems);
  EXPECT_EQ(problems.size(), 2u) << "each folder once: " << Joined(problems);
}

// A folder of pieces inside a folder of pieces (the engine's drivers): a file two folders
// down belongs to the deepest piece with a line, and keeps that piece's graph.
TEST_F(LayerRulesTest, APieceTwoFoldersDownKeepsItsOwnLine) {
  const std::string graph = std::string(kGraph) + "platform/drivers/store: platform/log\n";
  Write("src/layers.txt", graph);
  // The picture has to show the added line too, or the run below would report the document.
  WriteDocument(graph);
  Write("src/platform/drivers/store/store.cpp", "#include \"platform/log/log.h\"\n");
  // The sqlite folder has no line of its own, so this file belongs to platform/drivers/store and
  // includes a header of its own piece.
  Write("src/platform/drivers/store/sqlite/table.cpp", "#include \"platform/drivers/store/store.h\"\n");
  EXPECT_EQ(Joined(Run()), "");

  // The piece builds on platform/log alone, and the engine lies above that.
  Write("src/platform/drivers/store/store.cpp", "#include \"platform/engine/world.h\"\n");
  Write("src/platform/drivers/net/http.cpp", "#include \"platform/log/log.h\"\n");
  const auto problems = Run();
  EXPECT_TRUE(AnyContains(problems,
                          "src/platform/drivers/store/store.cpp:1: platform/drivers/store includes "
                          "platform/engine/world.h, which platform/drivers/store does not build on"))
      << Joined(problems);
  EXPECT_TRUE(AnyContains(problems, "src/platform/drivers/net has no line in src/layers.txt")) << Joined(problems);
}

TEST_F(LayerRulesTest, AnExceptionNoIncludeNeedsAnyMoreFails) {
  // Drops the ui include that the exception was for. The 6 in the message is the place of the
  // `except` line in kGraph, so a line added above it there changes the expected text.
  Write("src/platform/engine/world.cpp", "#include \"platform/engine/world.h\"\n");
  const auto problems = Run();
  EXPECT_TRUE(AnyContains(problems,
                          "src/layers.txt:6: no include needs the exception for "
                          "src/platform/engine/world.cpp including platform/ui/ui_module.h"))
      << Joined(problems);
}

TEST_F(LayerRulesTest, ADocumentShowingAnotherGraphOrNoneFails) {
  // The added line is valid by itself; just the document's picture is now out of date.
  Write("src/layers.txt", std::string(kGraph) + "cashout: panels\n");
  EXPECT_TRUE(AnyContains(Run(), "docs/ARCHITECTURE.md shows another layer graph than src/layers.txt declares"));
  // Puts the graph back so that the next two answers come from the document alone.
  Write("src/layers.txt", kGraph);
  Write("docs/ARCHITECTURE.md", "# Architecture\n\nLayer order: platform → core\n");
  EXPECT_TRUE(AnyContains(Run(), "docs/ARCHITECTURE.md has no line"));
  fs::remove(fs::path(folder_.path()) / "docs/ARCHITECTURE.md");
  EXPECT_TRUE(AnyContains(Run(), "docs/ARCHITECTURE.md is missing"));
}

TEST_F(LayerRulesTest, IncludesInCommentsOrStringsAreNotIncludes) {
  // Both texts name flow, which core does not build on, so reading either as an include would give
  // a problem.
  Write("src/core/notes.h", "// #include \"flow/game_manager.h\"\nconst char* k = \"#include \\\"flow/x.h\\\"\";\n");
  EXPECT_EQ(Joined(Run()), "");
}

TEST_F(LayerRulesTest, AMissingGraphIsSaid) {
  fs::remove(fs::path(folder_.path()) / "src/layers.txt");
  // The whole output is compared: without a graph this is the one problem, and nothing is said of
  // the folders or the document.
  EXPECT_EQ(Joined(Run()), "src/layers.txt is missing: it declares what each folder builds on\n");
}

// One fault is enough to get no graph at all. The cycle is reported without a line number, since
// it runs over several lines.
TEST(LayerGraph, FaultsOfTheFileAreNamedByLine) {
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"core: platform\n", "src/layers.txt:1: platform is named but has no line of its own"},
      {"core:\ncore:\n", "src/layers.txt:2: core has a line already (line 1)"},
      {"core platform\n", "src/layers.txt:1: \"core platform\" is none of"},
      {"alias diamondgrove: app flow\napp:\n", "src/layers.txt:1: alias diamondgrove names one folder"},
      {"alias diamondgrove: game\n", "src/layers.txt:1: game is named but has no line of its own"},
      {"core: tools/*\n", "src/layers.txt:1: tools/* names no folder with a line"},
      {"a: b\nb: c\nc: a\n", "src/layers.txt declares a cycle: a → b b → c c → a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<std::string> problems;
    EXPECT_FALSE(ParseGraph(c.text, problems).has_value());
    EXPECT_TRUE(AnyContains(problems, c.expected)) << Joined(problems);
  }
}

TEST(LayerGraph, ThePictureGroupsFoldersByHeightHighestFirst) {
  std::vector<std::string> problems;
  const auto graph = ParseGraph(kGraph, problems);
  ASSERT_TRUE(graph) << Joined(problems);
  // A folder stands one step above the highest folder it builds on: panels needs core and
  // services, and services is above core, so panels comes over both. Names on the right are
  // sorted, hence `core services` where the graph says `services core`. Aliases and exceptions are
  // not drawn, and the left column is as wide as its longest name, platform/engine.
  EXPECT_EQ(Picture(*graph),
            "app              → flow\n"
            "\n"
            "flow             → puzzle tree\n"
            "\n"
            "puzzle           → panels\n"
            "tree             → panels\n"
            "\n"
            "panels           → core services\n"
            "\n"
            "services         → core\n"
            "\n"
            "core             → platform\n"
            "\n"
            "platform         → platform/*\n"
            "\n"
            "platform/ui      → platform/engine\n"
            "\n"
            "platform/engine  → platform/log\n"
            "\n"
            "platform/log     ·\n");
}

// DG_SOURCE_DIR has to be defined by the build as the root of the checkout. A forbidden include in
// the real sources fails here, with the problems printed.
TEST(LayerRulesOnTheCheckout, TheGameKeepsItsLayers) { EXPECT_EQ(Joined(Check(DG_SOURCE_DIR)), ""); }

}  // namespace
}  // namespace dg::layers
