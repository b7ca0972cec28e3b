#pragma once
// What the player did, written down as a driver script as it happens, so a session that
// met a bug can be handed over and played again: `--headless --script FILE` on the same
// starting data plays it to the same result.
//
// The file starts with the run's starting point (`clock @…`, `seed …`), then one line per
// action in the driver's language, with the game time between actions as `frames N`
// (frames of 1/60 s). Every line is flushed as it is written: a session that ends in a
// crash keeps everything up to it.
#include <cstdint>
#include <fstream>
#include <string>

namespace dg {

class SessionRecorder {
 public:
  // Starts FILE; false with *error when it cannot be written.
  bool Open(const std::string& file, int64_t startUnixMillis, uint32_t seed, std::string* error);
  bool open() const { return out_.is_open(); }

  // One action, as a script line, which runs `framesItRuns` frames of its own when played
  // (a press runs one; a pointer event none). Those frames are not written again as waiting.
  void Action(const std::string& line, int framesItRuns = 0);
  // A frame of `seconds` ran. A headless run's frames are the fixed step; a window's vary and
  // are written as the number of fixed frames they add up to (the remainder carried on).
  void FrameRan(float seconds);
  // The wall clock moved on ahead of game time (a window loop caps a long pause, the
  // wall clock does not).
  void WallClockJumped(double seconds);
  // Writes the waiting still pending; the file stays complete after every call anyway.
  void Close();

 private:
  void FlushWaiting();
  void Write(const std::string& line);

  std::ofstream out_;
  long pendingFrames_ = 0;  // waiting not yet written
  // Game time not yet written, in fixed frames: a window's varying frames leave a part of
  // one; an action's own frames are owed (negative) until frames have run them.
  double fraction_ = 0;
};

}  // namespace dg
