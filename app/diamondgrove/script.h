#pragma once
// The headless driver's script language: one action a line, `#` starts a comment, any
// argument may be written in double quotes (\" for a quote, \\ for a backslash inside).
//
//   press PATH                      tap the object at PATH
//   drag PATH PATH …                press the first, enter each following one, release on the last
//   type PATH "TEXT"                set the text of the input field at PATH as if typed
//   wait SECONDS                    run frames of 1/60 s for SECONDS of game time
//   frames N                        run N frames of 1/60 s
//   clock +DURATION                 move the wall clock forward (+30s, +25h, +8d, +1d2h); no frames
//   clock @UNIX_SECONDS             (before the first action) the wall clock the run starts at
//   seed N                          (before the first action) the root of every random draw
//   scene N                         load scene N again (the services and the store stay), one frame
//   ads fill on|off, ads watch, ads skip
//   pointer down|move|up X Y        the pointer at canvas point X Y, as a window delivers it
//                                   (what it hits is found there); no frames
//   scroll X Y DX DY                the wheel turned over canvas point X Y; no frames
//   enter                           the Enter key in the input field being edited; no frames
//   shot NAME                       save NAME.png into the screenshot folder
//   expect text PATH "TEXT" | active PATH true|false | interactable PATH true|false
//        | number PATH MIN MAX | storenum KEY MIN MAX | store KEY "VALUE" | state NAME | log "TEXT"
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dg {

struct ScriptAction {
  enum class Kind {
    Press,
    Drag,
    Type,
    Wait,
    Frames,
    Clock,
    Scene,
    AdsFill,
    AdsWatch,
    AdsSkip,
    PointerDown,
    PointerMove,
    PointerUp,
    Scroll,
    Enter,
    Key,
    TextScale,
    Balance,
    Shot,
    ExpectText,
    ExpectActive,
    ExpectInteractable,
    ExpectNumber,
    ExpectStoreNum,
    ExpectStore,
    ExpectState,
    ExpectLog,
  };
  Kind kind = Kind::Frames;
  int line = 0;                    // 1-based line number in the script
  std::string source;              // the line as written, for messages
  std::vector<std::string> paths;  // object paths (press, drag, type, expect …) or the store key
  std::string text;                // type/expect text, store value, state name, log text, shot name, key name
  double number = 0;               // wait seconds, frame count, clock seconds, scene index, text scale
  double min = 0, max = 0;         // expect number/storenum; balance: diamonds, dollars
  bool flag = false;               // ads fill on, expect active/interactable true
  double x = 0, y = 0;             // pointer and scroll: the canvas point
  double dx = 0, dy = 0;           // scroll: the wheel's turn
};

struct Script {
  std::string name;  // the file, for messages
  std::vector<ScriptAction> actions;
  // What the run starts from, said by the script's first lines (a recorded session says
  // both, so its playback starts where the session did): the wall clock in Unix
  // milliseconds, and the root of the random draws (RandomSeeds).
  std::optional<int64_t> startUnixMillis;
  std::optional<uint32_t> seed;
};

// Splits one line into its words: quotes group, \" and \\ escape inside quotes, `#`
// outside quotes ends the line. False with *error on an unclosed quote.
bool SplitScriptLine(std::string_view line, std::vector<std::string>& words, std::string* error);

// Reads a whole script; false with *error naming "NAME:LINE" and what was expected for
// the first line that is not a valid action (nothing runs then).
bool ParseScript(std::string_view text, const std::string& name, Script& out, std::string* error);

// WORD as the script language reads it back as one argument: quoted when it must be.
std::string QuoteScriptWord(const std::string& word);
// A number as a script writes it: at most four decimals, no trailing zeros.
std::string ScriptNumber(double v);
// The action as a script line that reads back as the same action.
std::string FormatScriptAction(const ScriptAction& action);

// "+1d2h30m15s" → seconds; false when it is not such a duration.
bool ParseDuration(std::string_view text, double& seconds);

}  // namespace dg
