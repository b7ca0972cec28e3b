/*
 * Converts play scripts between text and ScriptAction values. ParseScript cuts the text into
 * lines, has SplitScriptLine break each into words, and checks the words by verb before it adds an
 * action; the first bad line ends the parse. FormatScriptAction goes the other way, one action to
 * one line, quoting words so that SplitScriptLine can read them back. The two must change
 * together: a new action kind needs a branch in the parser and a case in the formatter that agree
 * on which fields hold what.
 */
#include "diamondgrove/script.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/engine/input_key.h"

namespace dg {
namespace {

// Accepts a word only if strtod uses all of it: 12x stops at the x and fails. 1e999 fails through
// errno, and inf or nan through isfinite. out may be overwritten even when the result is false, so
// callers must not use it then.
bool ParseNumber(const std::string& s, double& out) {
  if (s.empty()) return false;
  errno = 0;
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return errno == 0 && end == s.c_str() + s.size() && std::isfinite(out);
}

bool ParseBool(const std::string& s, bool& out) {
  // The comma operator stores the value first and then returns true for "parsed". Any other
  // spelling, True included, leaves out untouched.
  if (s == "true") return out = true, true;
  if (s == "false") return out = false, true;
  return false;
}

}  // namespace

// Splits on blanks and drops everything from an unquoted # on, so press "A B" # note gives the two
// words press and A B. A pair of quotes with nothing between them still yields an empty word. A
// quote opens a quoted word only at the word's start; inside a bare word it is an ordinary
// character. On failure words holds what was read before the open quote, and error may be null.
bool SplitScriptLine(std::string_view line, std::vector<std::string>& words, std::string* error) {
  words.clear();
  size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      ++i;
      continue;
    }
    if (c == '#') break;
    std::string word;
    if (c == '"') {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char q = line[i++];
        // A backslash escapes only a quote or another backslash. Before anything else it stands
        // for itself, so "a\b" keeps all three characters.
        if (q == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) {
          word += line[i++];
        } else if (q == '"') {
          closed = true;
          break;
        } else {
          word += q;
        }
      }
      if (!closed) {
        if (error) *error = "a quoted argument is not closed";
        return false;
      }
    } else {
      // A # also ends a bare word in the middle: a#b gives a, and the outer loop then stops at the
      // #.
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '#')
        word += line[i++];
    }
    words.push_back(std::move(word));
  }
  return true;
}

// Returns a form that SplitScriptLine reads back as one word. The empty word needs quotes too, or
// it would vanish from the line and shift the arguments after it. Line breaks are the exception to
// the round trip, as they come back as spaces.
std::string QuoteScriptWord(const std::string& word) {
  bool plain = !word.empty();
  for (char c : word)
    if (c == ' ' || c == '\t' || c == '"' || c == '\\' || c == '#' || c == '\r' || c == '\n') plain = false;
  if (plain) return word;
  std::string q = "\"";
  for (char c : word) {
    if (c == '"' || c == '\\') q += '\\';
    // A script line cannot hold a line break; a space keeps the words apart.
    q += c == '\n' || c == '\r' ? ' ' : c;
  }
  return q + "\"";
}

// Writes at most four decimals without trailing zeros: 2.5 becomes 2.5000 and then 2.5, while
// 0.00004 rounds down to 0. Finer detail is lost when an action is formatted.
std::string ScriptNumber(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.4f", v);
  std::string s = buf;
  while (s.back() == '0') s.pop_back();
  // The point stops the trimming above, so 100.0000 arrives here as 100. and keeps the zeros of
  // its whole part.
  if (s.back() == '.') s.pop_back();
  return s;
}

namespace {

// "+1d2h" for whole seconds, as people write them; "+0.25s" otherwise.
std::string ScriptDuration(double seconds) {
  // Fractions, zero and negatives stay in plain seconds, because the unit split below works on
  // whole positive numbers.
  if (seconds != std::floor(seconds) || seconds <= 0) return "+" + ScriptNumber(seconds) + "s";
  auto left = static_cast<long long>(seconds);
  std::string out = "+";
  // Units run from largest to smallest, each taking its share of the rest: 93600 gives 1d, leaves
  // 7200, and that gives 2h. Units with no share are skipped. As left starts at 1 or more, at
  // least one unit is written.
  for (auto [unit, size] : {std::pair{'d', 86400LL}, {'h', 3600LL}, {'m', 60LL}, {'s', 1LL}}) {
    if (left >= size) out += std::to_string(left / size) + unit;
    left %= size;
  }
  return out;
}

}  // namespace

// Each case writes the words in the order ParseScript expects them. Free text and paths are
// quoted; key and state names go out bare, since the parser takes them from fixed sets of names.
std::string FormatScriptAction(const ScriptAction& a) {
  using K = ScriptAction::Kind;
  // Each path brings its own leading space, so the list can follow the verb directly whether it
  // holds one path or several. Store keys travel in paths as well.
  auto paths = [&] {
    std::string s;
    for (const std::string& p : a.paths) s += " " + QuoteScriptWord(p);
    return s;
  };
  auto point = [&] { return " " + ScriptNumber(a.x) + " " + ScriptNumber(a.y); };
  switch (a.kind) {
    case K::Press: return "press" + paths();
    case K::Drag: return "drag" + paths();
    case K::Type: return "type" + paths() + " " + QuoteScriptWord(a.text);
    case K::Wait: return "wait " + ScriptNumber(a.number);
    case K::Frames: return "frames " + ScriptNumber(a.number);
    case K::Clock: return "clock " + ScriptDuration(a.number);
    case K::Scene: return "scene " + ScriptNumber(a.number);
    case K::AdsFill: return std::string("ads fill ") + (a.flag ? "on" : "off");
    case K::AdsWatch: return "ads watch";
    case K::AdsSkip: return "ads skip";
    case K::PointerDown: return "pointer down" + point();
    case K::PointerMove: return "pointer move" + point();
    case K::PointerUp: return "pointer up" + point();
    case K::Scroll: return "scroll" + point() + " " + ScriptNumber(a.dx) + " " + ScriptNumber(a.dy);
    case K::Enter: return "enter";
    case K::Key: return "key " + a.text;
    case K::TextScale: return "textscale " + ScriptNumber(a.number);
    case K::Balance: return "balance " + ScriptNumber(a.min) + " " + ScriptNumber(a.max);
    case K::Shot: return "shot " + QuoteScriptWord(a.text);
    case K::ExpectText: return "expect text" + paths() + " " + QuoteScriptWord(a.text);
    case K::ExpectActive: return "expect active" + paths() + (a.flag ? " true" : " false");
    case K::ExpectInteractable: return "expect interactable" + paths() + (a.flag ? " true" : " false");
    case K::ExpectNumber: return "expect number" + paths() + " " + ScriptNumber(a.min) + " " + ScriptNumber(a.max);
    case K::ExpectStoreNum: return "expect storenum" + paths() + " " + ScriptNumber(a.min) + " " + ScriptNumber(a.max);
    case K::ExpectStore: return "expect store" + paths() + " " + QuoteScriptWord(a.text);
    case K::ExpectState: return "expect state " + a.text;
    case K::ExpectLog: return "expect log " + QuoteScriptWord(a.text);
  }
  // Reached only for a kind with no case above. The leading # makes the line a comment, so a
  // parser reading it back skips it.
  return "# unknown action";
}

// Adds up number and unit pairs after the plus sign: +1d2h is 86400 + 7200 = 93600. Units may come
// in any order and repeat, so +30s30s is 60. On failure seconds may hold a partial sum.
bool ParseDuration(std::string_view text, double& seconds) {
  // The shortest valid form is three characters, such as +5s.
  if (text.size() < 3 || text[0] != '+') return false;
  seconds = 0;
  size_t i = 1;
  while (i < text.size()) {
    size_t start = i;
    while (i < text.size() && ((text[i] >= '0' && text[i] <= '9') || text[i] == '.')) ++i;
    // Catches a unit without a number, as in +d, and a number without a unit, as in +15.
    if (i == start || i >= text.size()) return false;
    double n = 0;
    // The scan lets digits and points through, so a malformed run such as 1.2.3 is turned down
    // here.
    if (!ParseNumber(std::string(text.substr(start, i - start)), n)) return false;
    switch (text[i++]) {
      case 'd': seconds += n * 86400; break;
      case 'h': seconds += n * 3600; break;
      case 'm': seconds += n * 60; break;
      case 's': seconds += n; break;
      default: return false;
    }
  }
  return true;
}

// Clears out first and fills it line by line, so after a failure it still holds the actions before
// the bad line. Callers should go by the return value. error may be null; otherwise it gets the
// script name, line number, reason and the line itself.
bool ParseScript(std::string_view text, const std::string& name, Script& out, std::string* error) {
  out = Script{};
  out.name = name;
  int lineNo = 0;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t nl = text.find('\n', pos);
    std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    // With no further line break, pos moves one past the size and ends the loop, so a last line
    // without a break is still read. Empty text counts as one blank line.
    pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
    ++lineNo;
    std::vector<std::string> w;
    std::string why;
    // Returns false so that a branch can report and leave in one statement. It reads line and
    // lineNo by reference and belongs to this pass of the loop.
    auto fail = [&](const std::string& what) {
      if (error) *error = name + ":" + std::to_string(lineNo) + ": " + what + " (in: " + std::string(line) + ")";
      return false;
    };
    if (!SplitScriptLine(line, w, &why)) return fail(why);
    // Blank and comment lines yield no action but have been counted, so reported line numbers
    // match the script. Past this point w[0] exists.
    if (w.empty()) continue;
    ScriptAction a;
    a.line = lineNo;
    a.source = std::string(line);
    while (!a.source.empty() && (a.source.back() == '\r' || a.source.back() == ' ')) a.source.pop_back();
    const std::string& verb = w[0];
    // Counts the arguments without the verb. The branches test n before they touch w[1] and later
    // words, and short-circuit evaluation keeps those reads in range.
    size_t n = w.size() - 1;
    using K = ScriptAction::Kind;
    if (verb == "press") {
      if (n != 1) return fail("press needs one PATH");
      a.kind = K::Press;
      a.paths = {w[1]};
    } else if (verb == "drag") {
      if (n < 2) return fail("drag needs two or more PATHs");
      a.kind = K::Drag;
      a.paths.assign(w.begin() + 1, w.end());
    } else if (verb == "type") {
      if (n != 2) return fail("type needs PATH and \"TEXT\"");
      a.kind = K::Type;
      a.paths = {w[1]};
      a.text = w[2];
    } else if (verb == "wait") {
      if (n != 1 || !ParseNumber(w[1], a.number) || a.number < 0) return fail("wait needs SECONDS (0 or more)");
      a.kind = K::Wait;
    } else if (verb == "frames") {
      // Comparing with floor rejects 2.5 but lets 1e3 through as 1000.
      if (n != 1 || !ParseNumber(w[1], a.number) || a.number < 0 || a.number != std::floor(a.number))
        return fail("frames needs a whole number N (0 or more)");
      a.kind = K::Frames;
    } else if ((verb == "clock" && n == 1 && w[1].rfind('@', 0) == 0) || verb == "seed") {
      // The run's starting point: read before the world starts, so only ahead of every action.
      if (!out.actions.empty())
        return fail(verb + " " + (verb == "seed" ? "N" : "@UNIX_SECONDS") + " belongs before the first action");
      double v = 0;
      if (verb == "seed") {
        // The upper bound is the largest uint32_t, which keeps the cast below in range.
        if (n != 1 || !ParseNumber(w[1], v) || v < 0 || v > 4294967295.0 || v != std::floor(v))
          return fail("seed needs a whole number N (0 to 4294967295)");
        out.seed = static_cast<uint32_t>(v);
      } else {
        if (!ParseNumber(w[1].substr(1), v) || v < 0 || v > 1e11)
          return fail("clock @ needs the Unix time in seconds, such as @1766577600 or @1766577600.25");
        // Seconds become whole milliseconds: 1766577600.25 is stored as 1766577600250. The 1e11
        // bound keeps the product far inside the range of llround's result.
        out.startUnixMillis = std::llround(v * 1000.0);
      }
      // Skips the push at the end of the loop, so these lines never count as actions. Seed and
      // start time can therefore come in either order, and a repeated one replaces the earlier
      // value.
      continue;
    } else if (verb == "clock") {
      if (n != 1 || !ParseDuration(w[1], a.number))
        return fail("clock needs +DURATION such as +30s, +25h, +8d or +1d2h");
      a.kind = K::Clock;
    } else if (verb == "scene") {
      if (n != 1 || !ParseNumber(w[1], a.number) || a.number < 0 || a.number != std::floor(a.number))
        return fail("scene needs a scene index N (0 or more)");
      a.kind = K::Scene;
    } else if (verb == "ads") {
      if (n == 2 && w[1] == "fill" && (w[2] == "on" || w[2] == "off")) {
        a.kind = K::AdsFill;
        a.flag = w[2] == "on";
      } else if (n == 1 && w[1] == "watch") {
        a.kind = K::AdsWatch;
      } else if (n == 1 && w[1] == "skip") {
        a.kind = K::AdsSkip;
      } else {
        return fail("ads needs \"fill on\", \"fill off\", \"watch\" or \"skip\"");
      }
    } else if (verb == "pointer") {
      if (n != 3 || (w[1] != "down" && w[1] != "move" && w[1] != "up") || !ParseNumber(w[2], a.x) ||
          !ParseNumber(w[3], a.y))
        return fail("pointer needs down, move or up and the canvas point X Y");
      // The test above has let only three words through, so the last choice can only be up.
      a.kind = w[1] == "down" ? K::PointerDown : w[1] == "move" ? K::PointerMove : K::PointerUp;
    } else if (verb == "scroll") {
      if (n != 4 || !ParseNumber(w[1], a.x) || !ParseNumber(w[2], a.y) || !ParseNumber(w[3], a.dx) ||
          !ParseNumber(w[4], a.dy))
        return fail("scroll needs the canvas point X Y and the turn DX DY");
      a.kind = K::Scroll;
    } else if (verb == "enter") {
      if (n != 0) return fail("enter takes nothing");
      a.kind = K::Enter;
    } else if (verb == "key") {
      if (n != 1 || !KeyFromName(w[1]))
        return fail(
            "key needs one of Escape, Enter, Tab, Shift+Tab, Up, Down, Left, Right, Backspace, F11, "
            "PadA, PadB, PadX, PadUp, PadDown, PadLeft, PadRight");
      a.kind = K::Key;
      a.text = w[1];
    } else if (verb == "textscale") {
      // The player's text size (1 the templates' own): the fit check plays at the largest.
      if (n != 1 || !ParseNumber(w[1], a.number) || a.number <= 0 || a.number > 4)
        return fail("textscale needs a factor above 0, at most 4");
      a.kind = K::TextScale;
    } else if (verb == "balance") {
      // The wallet set outright, for the fit check's largest values; no player path does this.
      if (n != 2 || !ParseNumber(w[1], a.min) || !ParseNumber(w[2], a.max) || a.min < 0 || a.max < 0)
        return fail("balance needs DIAMONDS and DOLLARS, neither below 0");
      // min and max carry diamonds and dollars here, not a range, so balance 500 20 is valid.
      a.kind = K::Balance;
    } else if (verb == "shot") {
      if (n != 1) return fail("shot needs a NAME");
      const std::string& s = w[1];
      // A plain file name: the screenshot folder is the only place shots go.
      if (s.empty() || s == "." || s == ".." || s.find('/') != std::string::npos || s.find('\\') != std::string::npos ||
          s.find('\0') != std::string::npos)
        return fail("shot NAME must be a plain file name without folders");
      a.kind = K::Shot;
      a.text = s;
    } else if (verb == "expect") {
      if (n < 1)
        return fail("expect needs what to check: text, active, interactable, number, storenum, store, state or log");
      const std::string& what = w[1];
      if (what == "text") {
        if (n != 3) return fail("expect text needs PATH and \"TEXT\"");
        a.kind = K::ExpectText;
        a.paths = {w[2]};
        a.text = w[3];
      } else if (what == "active" || what == "interactable") {
        if (n != 3 || !ParseBool(w[3], a.flag)) return fail("expect " + what + " needs PATH and true or false");
        a.kind = what == "active" ? K::ExpectActive : K::ExpectInteractable;
        a.paths = {w[2]};
      } else if (what == "number" || what == "storenum") {
        if (n != 4 || !ParseNumber(w[3], a.min) || !ParseNumber(w[4], a.max))
          return fail("expect " + what + " needs " + (what == "number" ? "PATH" : "KEY") + " MIN MAX");
        // Equal bounds are allowed and ask for one exact value.
        if (a.min > a.max) return fail("expect " + what + ": MIN is above MAX");
        a.kind = what == "number" ? K::ExpectNumber : K::ExpectStoreNum;
        a.paths = {w[2]};
      } else if (what == "store") {
        if (n != 3) return fail("expect store needs KEY and \"VALUE\"");
        a.kind = K::ExpectStore;
        a.paths = {w[2]};
        a.text = w[3];
      } else if (what == "state") {
        if (n != 2 || (w[2] != "MenuState" && w[2] != "GameState" && w[2] != "MidfieldState"))
          return fail("expect state needs MenuState, GameState or MidfieldState");
        a.kind = K::ExpectState;
        a.text = w[2];
      } else if (what == "log") {
        if (n != 2) return fail("expect log needs \"TEXT\"");
        a.kind = K::ExpectLog;
        a.text = w[2];
      } else {
        return fail("expect " + what +
                    ": unknown check (text, active, interactable, number, storenum, store, state, log)");
      }
    } else {
      return fail("unknown action \"" + verb + "\"");
    }
    // Only a line that passed its branch's checks gets here; the others have returned or
    // continued.
    out.actions.push_back(std::move(a));
  }
  return true;
}

}  // namespace dg
