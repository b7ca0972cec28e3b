#pragma once
// The command line of the game:
//   diamondgrove [--settings FILE] [--data DIR] [--scene N] [--record FILE]
//   diamondgrove --headless --script FILE [--screenshots DIR] [--settings FILE] [--data DIR] [--scene N]
//                [--record FILE] [--seed N]
// either with [--log-level LEVEL | --verbose]; and diamondgrove --help | --version.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/log/log.h"

namespace dg {

struct Options {
  bool headless = false;
  std::string script;                // headless: the script to play
  std::string screenshots;           // where `shot` lines write their PNGs
  std::string settings;              // the settings file; empty: the first found in the XDG config folder or /etc
  std::string data;                  // the data folder; empty: the settings' one
  std::optional<int> scene;          // start scene; none: the start-up scene
  std::optional<LogLevel> logLevel;  // the console's level; none: the settings' one
  bool verbose = false;              // the console shows every line
  std::string record;                // where what the player does is written as a script; empty: nowhere
  std::optional<uint32_t> seed;      // headless: the first of the random generators' seeds
  // The screen's pixels: headless the picture's, in a window its first size; none: 540 x 960.
  std::optional<std::pair<int, int>> size;
  bool help = false;
  bool version = false;
};

// The options of `args` (without the program name), or nullopt with *error naming the
// option that is wrong and what it needs.
std::optional<Options> ParseArgs(const std::vector<std::string>& args, std::string* error);

// The usage text printed for --help and after a wrong command line.
const char* Usage();
// The program's version, as the build defines it ("1.0.0").
const char* ProgramVersion();
// The program and its version, the one line printed for --version.
const char* VersionLine();

}  // namespace dg
