// jsonfmt: puts JSON assets in the game's one style (see json_format.h).
//
//   jsonfmt [--check] PATH...     (PATH: a .json file or a folder searched through)
//
// Without --check it rewrites the files that are not in the style; with --check it only
// names them and exits 1. Exits 2 on a usage error or a file that is missing, unreadable
// or not JSON.
#include <iostream>
#include <string>
#include <vector>

#include "jsonfmt/json_format.h"

int main(int argc, char** argv) {
  dg::jsonfmt::Mode mode = dg::jsonfmt::Mode::Rewrite;
  std::vector<std::string> paths;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--check") mode = dg::jsonfmt::Mode::Check;
    else paths.push_back(std::move(arg));
  }
  if (paths.empty()) {
    std::cerr << "usage: jsonfmt [--check] PATH...\n";
    return 2;
  }
  int result = dg::jsonfmt::Run(paths, mode, std::cerr);
  if (result == 1) std::cerr << "run: jsonfmt PATH... to format them\n";
  return result;
}
