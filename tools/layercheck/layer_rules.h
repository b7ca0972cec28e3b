#pragma once
// The game's layer rule: every folder of src/ (and the program in app/) has a place in one
// order, lowest first, and a file may include headers of its own folder and of folders
// below it only. So no folder reaches into a higher one and no two folders include each
// other. docs/ARCHITECTURE.md shows the same order; the check holds the two together.
#include <string>
#include <string_view>
#include <vector>

namespace dg::layers {

// The one order of the layers, lowest first. "platform" is the engine layer (all of
// src/platform), "app" the program (app/, whose headers are included as "diamondgrove/…").
inline const std::vector<std::string>& Order() {
  static const std::vector<std::string> order = {"platform", "core", "services", "panels",  "account", "ads",
                                                 "puzzle",   "tree", "cashout",  "screens", "flow",    "app"};
  return order;
}

// What is wrong with the tree at `root` (a checkout: src/, app/, docs/ARCHITECTURE.md),
// one line per fault, naming the file and line; empty when the layers hold:
//   - an include of a higher folder ("src/core/x.cpp:3: core includes panels/ui_manager.h,
//     a higher layer"),
//   - a cycle between folders, whatever their places,
//   - a folder of src/ that has no place in the order,
//   - docs/ARCHITECTURE.md's "Layer order:" line differing from Order().
std::vector<std::string> Check(const std::string& root);

// The order as docs/ARCHITECTURE.md writes it: "platform → core → … → app".
std::string OrderLine();

}  // namespace dg::layers
