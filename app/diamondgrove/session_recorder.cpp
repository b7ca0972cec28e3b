/*
 * Writes a session as script lines, turning varying frame times into whole fixed frames. FrameRan
 * adds up game time, and Action writes the waiting so far before its own line, then books the
 * frames that line will run as a debt in fraction_. Open must come first; without an open file,
 * calls to Action, FrameRan and Close do nothing.
 */
#include "diamondgrove/session_recorder.h"

#include <cmath>
#include <cstdio>

#include "diamondgrove/driver.h"
#include "diamondgrove/script.h"

namespace dg {

bool SessionRecorder::Open(const std::string& file, int64_t startUnixMillis, uint32_t seed, std::string* error) {
  out_.open(file, std::ios::out | std::ios::trunc);
  if (!out_) {
    if (error) *error = "cannot write the recording " + file;
    return false;
  }
  Write("# A recorded session: play it with --headless --script FILE on the same starting data.");
  // Milliseconds survive ScriptNumber's four decimals: 1766577600250 is written as 1766577600.25.
  Write("clock @" + ScriptNumber(static_cast<double>(startUnixMillis) / 1000.0));
  Write("seed " + std::to_string(seed));
  // The scene's first frame runs before any line is played, in a window and in a playback alike.
  fraction_ = -1;
  return true;
}

void SessionRecorder::Action(const std::string& line, int framesItRuns) {
  if (!open()) return;
  FlushWaiting();
  Write(line);
  // The action's own frames are game time the playback runs anyway.
  fraction_ -= framesItRuns;
}

void SessionRecorder::FrameRan(float seconds) {
  if (!open()) return;
  fraction_ += static_cast<double>(seconds) / static_cast<double>(Driver::kStep);
  // The tolerance counts a sum such as 0.9999999 as a whole frame. While frames are owed, whole is
  // zero or less and nothing is added.
  long whole = std::lround(std::floor(fraction_ + 1e-6));
  if (whole <= 0) return;
  pendingFrames_ += whole;
  fraction_ -= static_cast<double>(whole);
}

void SessionRecorder::WallClockJumped(double seconds) {
  if (seconds <= 0) return;
  ScriptAction jump;
  jump.kind = ScriptAction::Kind::Clock;
  jump.number = seconds;
  Action(FormatScriptAction(jump));
}

void SessionRecorder::Close() {
  if (!open()) return;
  FlushWaiting();
  out_.close();
}

void SessionRecorder::FlushWaiting() {
  if (pendingFrames_ > 0) Write("frames " + std::to_string(pendingFrames_));
  pendingFrames_ = 0;
}

void SessionRecorder::Write(const std::string& line) {
  out_ << line << '\n';
  out_.flush();
}

}  // namespace dg
