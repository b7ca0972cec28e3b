#include "diamondgrove/args.h"

#include <charconv>

namespace dg {

const char* Usage() {
  return "usage: diamondgrove [--settings FILE] [--data DIR] [--scene N]\n"
         "       diamondgrove --headless --script FILE [--screenshots DIR] [--settings FILE] [--data DIR] [--scene N]\n"
         "                    [--seed N]\n"
         "  --headless         play without a display, drawing offscreen\n"
         "  --script FILE      the script to play (one action a line)\n"
         "  --screenshots DIR  where the script's `shot NAME` lines write NAME.png\n"
         "  --settings FILE    the settings file (TOML)\n"
         "  --data DIR         the data folder holding the store (a fresh folder is a first launch)\n"
         "  --scene N          start in scene N instead of the start-up scene\n"
         "  --seed N           headless: the random draws start from N, so every run plays out the same\n";
}

std::optional<Options> ParseArgs(const std::vector<std::string>& args, std::string* error) {
  Options o;
  auto fail = [&](std::string why) -> std::optional<Options> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    std::string value;
    bool inlineValue = false;
    if (size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
      inlineValue = true;
    }
    auto takeValue = [&](std::string& out) -> bool {
      if (inlineValue) {
        out = value;
      } else {
        if (i + 1 >= args.size()) return false;
        out = args[++i];
      }
      return !out.empty();
    };
    if (arg == "--help" || arg == "-h") {
      o.help = true;
    } else if (arg == "--headless") {
      o.headless = true;
    } else if (arg == "--script" || arg == "--screenshots" || arg == "--settings" || arg == "--data") {
      std::string& target = arg == "--script"        ? o.script
                            : arg == "--screenshots" ? o.screenshots
                            : arg == "--settings"    ? o.settings
                                                     : o.data;
      if (!takeValue(target)) return fail(arg + " needs a path");
    } else if (arg == "--scene") {
      std::string n;
      if (!takeValue(n)) return fail("--scene needs a scene number");
      int scene = -1;
      auto [end, ec] = std::from_chars(n.data(), n.data() + n.size(), scene);
      if (ec != std::errc() || end != n.data() + n.size() || scene < 0)
        return fail("--scene needs a scene number (0 or more), not \"" + n + "\"");
      o.scene = scene;
    } else if (arg == "--seed") {
      std::string n;
      if (!takeValue(n)) return fail("--seed needs a number");
      uint32_t seed = 0;
      auto [end, ec] = std::from_chars(n.data(), n.data() + n.size(), seed);
      if (ec != std::errc() || end != n.data() + n.size()) return fail("--seed needs a number (0 or more), not \"" + n + "\"");
      o.seed = seed;
    } else {
      return fail("unknown option \"" + args[i] + "\"");
    }
  }
  if (o.help) return o;
  if (o.headless && o.script.empty()) return fail("--headless needs --script FILE");
  if (!o.headless && !o.script.empty()) return fail("--script plays only with --headless");
  if (!o.headless && o.seed) return fail("--seed is only for --headless scripts");
  if (!o.headless && !o.screenshots.empty()) return fail("--screenshots is for --headless scripts");
  return o;
}

}  // namespace dg
