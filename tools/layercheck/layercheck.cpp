// layercheck: checks that the game's folders keep the layer graph src/layers.txt declares
// (layer_rules.h): no include of a folder its folder does not build on, no cycle between
// folders, every folder of src/ placed, and docs/ARCHITECTURE.md showing the same picture.
//
//   layercheck [ROOT]             (ROOT: the checkout, default the one this was built from)
//   layercheck --picture [ROOT]   prints the picture docs/ARCHITECTURE.md shows, drawn from
//                                 ROOT's src/layers.txt, to put below its marker line
//
// Prints each fault and exits 1 when there is one; 0 when the layers hold.
#include <cstdio>
#include <string>

#include "layer_rules.h"

int main(int argc, char** argv) {
  int next = 1;
  const bool picture = argc > next && std::string(argv[next]) == "--picture";
  if (picture) ++next;
  const std::string root = argc > next ? argv[next] : DG_SOURCE_DIR;
  if (picture) {
    std::vector<std::string> problems;
    const auto graph = dg::layers::ReadGraph(root, problems);
    for (const std::string& p : problems) std::fprintf(stderr, "layercheck: %s\n", p.c_str());
    if (!graph) return 1;
    std::printf("%s\n```text\n%s```\n", dg::layers::kPictureMarker, dg::layers::Picture(*graph).c_str());
    return 0;
  }
  const auto problems = dg::layers::Check(root);
  for (const std::string& p : problems) std::fprintf(stderr, "layercheck: %s\n", p.c_str());
  if (!problems.empty()) return 1;
  std::printf("layers hold: every include follows %s\n", dg::layers::kGraphFile);
  return 0;
}
