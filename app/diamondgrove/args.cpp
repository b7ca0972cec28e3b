/*
 * Turns the command line into an Options value in two passes. The first walks the arguments left
 * to right and checks each value by itself; the second, after the loop, checks how the options
 * combine, so their order on the line makes no difference. Number parsing goes through
 * std::from_chars and has to consume the whole text. The first problem found ends the parse with a
 * message and no Options.
 */
#include "diamondgrove/args.h"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace dg {

namespace {

// The sides --size accepts, in pixels.
constexpr int kSmallestSide = 180;
constexpr int kLargestSide = 8192;

// True only when the entire text is one int: from_chars skips no spaces and takes no plus sign,
// and an empty or too large number sets ec. "12px" fails on the end check although n already holds
// 12, so callers must not use n after false. A minus sign is accepted here, which leaves the range
// to the caller.
bool WholeNumber(std::string_view text, int& n) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  return ec == std::errc() && end == text.data() + text.size();
}

// "540x1260": a width and a height within the sides above.
std::optional<std::pair<int, int>> ParseSize(std::string_view text) {
  // Splits at the first lower-case x. "540x1260x2" is refused because the second part, "1260x2",
  // is not a whole number.
  const size_t x = text.find('x');
  int w = 0, h = 0;
  if (x == std::string_view::npos || !WholeNumber(text.substr(0, x), w) || !WholeNumber(text.substr(x + 1), h))
    return std::nullopt;
  // The smaller side is held to the lower limit and the larger to the upper one, which covers both
  // sides in either orientation: 100x900 fails on 100, and negative sides fail here too.
  if (std::min(w, h) < kSmallestSide || std::max(w, h) > kLargestSide) return std::nullopt;
  return std::pair{w, h};
}

}  // namespace

const char* Usage() {
  return "usage: diamondgrove [--settings FILE] [--data DIR] [--scene N] [--record FILE] [--log-level LEVEL | "
         "--verbose]\n"
         "       diamondgrove --headless --script FILE [--screenshots DIR] [--settings FILE] [--data DIR] [--scene N]\n"
         "                    [--record FILE] [--seed N] [--size WxH] [--log-level LEVEL | --verbose]\n"
         "       diamondgrove --help | --version\n"
         "  --headless         play without a display, drawing offscreen\n"
         "  --script FILE      the script to play (one action a line)\n"
         "  --screenshots DIR  where the script's `shot NAME` lines write NAME.png\n"
         "  --settings FILE    the settings file (TOML); without it ~/.config/diamondgrove/game.toml\n"
         "                     ($XDG_CONFIG_HOME), else /etc/diamondgrove/game.toml, else the defaults\n"
         "  --data DIR         the data folder holding the store (a fresh folder is a first launch)\n"
         "  --scene N          start in scene N instead of the start-up scene\n"
         "  --record FILE      write what is played into FILE as a script that --headless --script\n"
         "                     plays again to the same result on the same starting data\n"
         "  --seed N           headless: the random draws start from N, so every run plays out the same\n"
         "  --size WxH         the screen in pixels (headless the pictures', in a window its first\n"
         "                     size); the game fills any shape from 9:21 to 3:4. Default 540x960\n"
         "  --log-level LEVEL  the lowest level the terminal shows: debug, info, warning or error\n"
         "                     (default: the settings' log.level, else warning); the log file\n"
         "                     (~/.local/state/diamondgrove/diamondgrove.log) keeps every line\n"
         "  --verbose          the terminal shows every line (--log-level debug)\n"
         "  --help             this text\n"
         "  --version          the program's version\n";
}

const char* ProgramVersion() { return DG_VERSION; }

// Joined by the preprocessor, so DG_VERSION has to be a string literal.
const char* VersionLine() { return "diamondgrove " DG_VERSION "\n"; }

std::optional<Options> ParseArgs(const std::vector<std::string>& args, std::string* error) {
  Options o;
  // Lets each check below report and leave in one return statement; error may be null when the
  // caller wants no message.
  auto fail = [&](std::string why) -> std::optional<Options> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    std::string value;
    bool inlineValue = false;
    // Accepts --name=value beside --name value. The split is at the first equals sign, so
    // --data=a=b gives the value "a=b".
    if (size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
      inlineValue = true;
    }
    // Gives the value after the equals sign, else consumes the next argument by advancing i, so
    // the loop does not read it again as an option. A missing or empty value is false, which makes
    // --data= an error.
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
    } else if (arg == "--version") {
      o.version = true;
    } else if (arg == "--verbose") {
      o.verbose = true;
    } else if (arg == "--log-level") {
      std::string name;
      if (!takeValue(name)) return fail("--log-level needs a level (debug, info, warning or error)");
      o.logLevel = ParseLogLevel(name);
      if (!o.logLevel) return fail("--log-level needs debug, info, warning or error, not \"" + name + "\"");
    } else if (arg == "--headless") {
      o.headless = true;
    } else if (arg == "--script" || arg == "--screenshots" || arg == "--settings" || arg == "--data" ||
               arg == "--record") {
      // The last branch of this chain is --data. A path option added to the condition above needs
      // its own branch here, or its value would land in o.data.
      std::string& target = arg == "--script"        ? o.script
                            : arg == "--screenshots" ? o.screenshots
                            : arg == "--settings"    ? o.settings
                            : arg == "--record"      ? o.record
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
    } else if (arg == "--size") {
      std::string n;
      if (!takeValue(n)) return fail("--size needs a width and a height (540x1260)");
      o.size = ParseSize(n);
      if (!o.size)
        return fail("--size needs WIDTHxHEIGHT in pixels, each from " + std::to_string(kSmallestSide) + " to " +
                    std::to_string(kLargestSide) + ", not \"" + n + "\"");
    } else if (arg == "--seed") {
      std::string n;
      if (!takeValue(n)) return fail("--seed needs a number");
      // Unsigned, so from_chars refuses a minus sign by itself; 4294967296 is out of range and
      // fails as well.
      uint32_t seed = 0;
      auto [end, ec] = std::from_chars(n.data(), n.data() + n.size(), seed);
      if (ec != std::errc() || end != n.data() + n.size())
        return fail("--seed needs a number (0 or more), not \"" + n + "\"");
      o.seed = seed;
    } else {
      // Quotes the argument as typed, with any =value part that was cut from arg.
      return fail("unknown option \"" + args[i] + "\"");
    }
  }
  // Returns before the combination checks, so --help --headless works without a script. Errors
  // found in the loop still come first.
  if (o.help || o.version) return o;
  if (o.verbose && o.logLevel) return fail("--verbose and --log-level both set the terminal's level; give one");
  if (o.headless && o.script.empty()) return fail("--headless needs --script FILE");
  if (!o.headless && !o.script.empty()) return fail("--script plays only with --headless");
  if (!o.headless && o.seed) return fail("--seed is only for --headless scripts");
  if (!o.headless && !o.screenshots.empty()) return fail("--screenshots is for --headless scripts");
  return o;
}

}  // namespace dg
