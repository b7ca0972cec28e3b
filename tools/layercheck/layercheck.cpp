// layercheck: checks that the game's folders keep their layer order (layer_rules.h): no
// include of a higher folder, no cycle between folders, every folder of src/ placed, and
// docs/ARCHITECTURE.md showing the same order.
//
//   layercheck [ROOT]     (ROOT: the checkout, default the one this was built from)
//
// Prints each fault and exits 1 when there is one; 0 when the layers hold.
#include <cstdio>
#include <string>

#include "layer_rules.h"

int main(int argc, char** argv) {
  const std::string root = argc > 1 ? argv[1] : DG_SOURCE_DIR;
  const auto problems = dg::layers::Check(root);
  for (const std::string& p : problems) std::fprintf(stderr, "layercheck: %s\n", p.c_str());
  if (!problems.empty()) return 1;
  std::printf("layers hold: %s\n", dg::layers::OrderLine().c_str());
  return 0;
}
