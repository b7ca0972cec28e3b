#pragma once
// A window session written down as it is played: every pointer, wheel and Enter input at
// its canvas point (commented with what it hit), the text typed into a field, the frames
// between them, and the wall clock running ahead of game time (a pause longer than the
// window loop counts).
#include <cstdint>
#include <memory>

namespace dg {

class World;
class WindowInput;
class WallClock;
class SessionRecorder;

class WindowRecording {
 public:
  // Watches `input` and the world's frames until destroyed; `startUnixMillis` is the wall
  // clock the recording says the session started at.
  WindowRecording(World& world, WindowInput& input, SessionRecorder& recorder, const WallClock& wall,
                  int64_t startUnixMillis);
  ~WindowRecording();
  WindowRecording(const WindowRecording&) = delete;
  WindowRecording& operator=(const WindowRecording&) = delete;

 private:
  struct State;
  World& world_;
  WindowInput& input_;
  std::unique_ptr<State> state_;
};

}  // namespace dg
