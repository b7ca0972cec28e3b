#pragma once
// Plays a program and kills it at a drawn point of its output (scripts/crashloop).
#include <string>
#include <string_view>

namespace dg::kill_run {

enum class End {
  Killed,     // by our SIGKILL
  Ended,      // on its own with 0 or 1 (for the game: its script passed, or stopped at a line)
  Crashed,    // on its own in any other way (a signal, another exit status), or not at all
              // within a minute (then killed)
  CannotRun,  // the log cannot be written or no process started
};

struct Outcome {
  End end = End::CannotRun;
  // "killed"; "ended" (0) or "stopped" (1: for the game, at a script line); "crashed
  // (signal 11)", "crashed (exit 3)", …
  std::string text;
};

// The lines a kill is counted by: the store's commits.
inline constexpr const char* kCommitMark = "store: commit ";

// Runs program (an argv array ending in nullptr; program[0] is its path) with its standard
// output and error into logPath, and sends it SIGKILL `micros` microseconds after its output
// held `line` lines holding `mark` (by default the store's commit lines; another mark, such
// as the game's "rewards owed: " lines, kills inside what such a line begins); line 0
// counts from its start. Whatever it wrote before it died is in the log.
Outcome Play(const std::string& logPath, long line, long micros, char** program, std::string_view mark = kCommitMark);

}  // namespace dg::kill_run
