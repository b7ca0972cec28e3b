// diamondgrove-accountd: the reference account server the game logs in to.
#include <iostream>
#include <string>
#include <vector>

#include "accountd_cli.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return dg::accountd::RunAccountd(args, std::cout, std::cerr);
}
