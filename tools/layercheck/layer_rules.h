#pragma once
// The game's layer rule: src/layers.txt declares, once, which folders each folder of src/
// (and the program in app/) builds on; a file may include headers of its own folder, of
// the folders its folder names there and, through them, of everything below. The graph is
// what it is, not a line: folders that build on nothing of each other (the puzzle, the
// money tree, the cash-out) may include nothing of each other. docs/ARCHITECTURE.md shows
// the picture Picture() draws from the same file; the check holds the two together.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace dg::layers {

// Where the graph is declared, below the checkout.
inline constexpr const char* kGraphFile = "src/layers.txt";

// The declared graph, as read from src/layers.txt:
//   FOLDER: FOLDER…              what a folder builds on (a path below src/, or "app";
//                                "X/*" names every folder with a line inside X)
//   alias PREFIX: FOLDER         includes starting "PREFIX/" name FOLDER ("diamondgrove" → app)
//   except FILE: INCLUDE         one include that runs against the graph, named with its file
// "#" starts a comment; blank lines are skipped.
struct Graph {
  std::map<std::string, std::vector<std::string>> buildsOn;
  // What each line names, as written ("platform/*" unexpanded), for the picture.
  std::map<std::string, std::vector<std::string>> written;
  std::map<std::string, std::string> aliases;
  // (file, include) → the line of src/layers.txt that allows it.
  std::map<std::pair<std::string, std::string>, int> exceptions;
};

// The graph of `text`; nullopt with one line per fault in `problems` (named "src/layers.txt:N")
// when a line is malformed, a folder has two lines, names a folder that has none, or the
// folders build on each other in a cycle.
std::optional<Graph> ParseGraph(const std::string& text, std::vector<std::string>& problems);

// The folders below each other, drawn for docs/ARCHITECTURE.md: the highest first, each
// with what it builds on; folders on one line of the picture build on nothing of each other.
std::string Picture(const Graph& graph);

// The marker line in docs/ARCHITECTURE.md above the fenced block that holds the picture.
inline constexpr const char* kPictureMarker =
    "<!-- the layer graph: drawn by `layercheck --picture` from src/layers.txt -->";

// What is wrong with the tree at `root` (a checkout: src/, app/, src/layers.txt,
// docs/ARCHITECTURE.md), one line per fault, naming the file and line; empty when the
// layers hold:
//   - an include of a folder its folder does not build on ("src/core/x.cpp:3: core
//     includes panels/panel_manager.h, which core does not build on"),
//   - a cycle between folders, whatever the graph says,
//   - a folder of src/ (or a piece of a folder whose pieces have lines) without a line,
//   - an exception that no include needs any more,
//   - a fault of the graph file itself (ParseGraph),
//   - docs/ARCHITECTURE.md's picture differing from Picture().
std::vector<std::string> Check(const std::string& root);

// The graph of the checkout at `root`, or nullopt with the faults in `problems`.
std::optional<Graph> ReadGraph(const std::string& root, std::vector<std::string>& problems);

}  // namespace dg::layers
