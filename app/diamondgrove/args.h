#pragma once
// The command line of the game:
//   diamondgrove [--settings FILE] [--data DIR] [--scene N]
//   diamondgrove --headless --script FILE [--screenshots DIR] [--settings FILE] [--data DIR] [--scene N]
//                [--seed N]
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dg {

struct Options {
  bool headless = false;
  std::string script;        // headless: the script to play
  std::string screenshots;   // where `shot` lines write their PNGs
  std::string settings;      // the settings file; empty: built-in defaults
  std::string data;          // the data folder; empty: the settings' one
  std::optional<int> scene;  // start scene; none: the start-up scene
  std::optional<uint32_t> seed;  // headless: the first of the random generators' seeds
  bool help = false;
};

// The options of `args` (without the program name), or nullopt with *error naming the
// option that is wrong and what it needs.
std::optional<Options> ParseArgs(const std::vector<std::string>& args, std::string* error);

// The usage text printed for --help and after a wrong command line.
const char* Usage();

}  // namespace dg
