#include "diamondgrove/window_recording.h"

#include <cmath>
#include <string>

#include "diamondgrove/script.h"
#include "diamondgrove/session_recorder.h"
#include "platform/engine/event_system.h"
#include "platform/engine/world.h"
#include "platform/drivers/sdl/window_input.h"
#include "platform/time/wall_clock.h"
#include "platform/engine/ui/input_field.h"

namespace dg {

struct WindowRecording::State {
  World& world;
  SessionRecorder& recorder;
  const WallClock& wall;
  int64_t startMs;
  double gameSeconds = 0;  // frames and recorded clock jumps since the start
  std::string editedPath;  // the field being edited, and its text as last written
  std::string editedText;

  void Input(const CanvasInput& e) {
    ScriptAction a;
    a.x = e.point.x;
    a.y = e.point.y;
    switch (e.kind) {
      case CanvasInput::Kind::PointerDown: a.kind = ScriptAction::Kind::PointerDown; break;
      case CanvasInput::Kind::PointerUp: a.kind = ScriptAction::Kind::PointerUp; break;
      case CanvasInput::Kind::PointerMove:
        // Only a held pointer moves anything; hovering is left out of the recording.
        if (!world.events().primaryHeld()) return;
        a.kind = ScriptAction::Kind::PointerMove;
        break;
      case CanvasInput::Kind::Wheel:
        a.kind = ScriptAction::Kind::Scroll;
        a.dx = e.delta.x;
        a.dy = e.delta.y;
        break;
      case CanvasInput::Kind::Enter: a.kind = ScriptAction::Kind::Enter; break;
      case CanvasInput::Kind::Key:
        a.kind = ScriptAction::Kind::Key;
        a.text = e.keyName;
        break;
    }
    std::string line = FormatScriptAction(a);
    // Whoever reads the recording sees what was pressed.
    if (e.kind == CanvasInput::Kind::PointerDown)
      if (GameObject* hit = world.events().Raycast(e.point)) line += "  # /" + hit->Path();
    recorder.Action(line);
  }

  void Frame(float delta) {
    recorder.FrameRan(delta);
    gameSeconds += delta;
    WriteTyping();
    // The wall clock runs ahead of game time when a frame is longer than the loop counts:
    // written as a clock jump (to the millisecond) once it is a second ahead.
    double ahead = static_cast<double>(wall.NowUnixMillis() - startMs) / 1000.0 - gameSeconds;
    if (ahead >= 1.0) {
      double jump = std::round(ahead * 1000.0) / 1000.0;
      recorder.WallClockJumped(jump);
      gameSeconds += jump;
    }
  }

  // Typing reaches the recording as the field's whole text, which the player sees.
  void WriteTyping() {
    InputField* field = InputField::Focused();
    if (!field) {
      editedPath.clear();
      return;
    }
    std::string path = "/" + field->gameObject().Path();
    if (path != editedPath) {
      editedPath = path;
      editedText = field->text();
      return;
    }
    if (field->text() == editedText) return;
    editedText = field->text();
    ScriptAction type;
    type.kind = ScriptAction::Kind::Type;
    type.paths = {path};
    type.text = editedText;
    recorder.Action(FormatScriptAction(type), 1);
  }
};

WindowRecording::WindowRecording(World& world, WindowInput& input, SessionRecorder& recorder, const WallClock& wall,
                                 int64_t startUnixMillis)
    : world_(world), input_(input), state_(new State{world, recorder, wall, startUnixMillis, 0, {}, {}}) {
  State* s = state_.get();
  input_.observer = [s](const CanvasInput& e) { s->Input(e); };
  world_.afterFrame = [s](float delta) { s->Frame(delta); };
}

WindowRecording::~WindowRecording() {
  input_.observer = nullptr;
  world_.afterFrame = nullptr;
}

}  // namespace dg
