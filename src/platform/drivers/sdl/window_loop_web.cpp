// The page's frame loop: one frame per animation frame of the browser. The loop hands
// control back to the browser between frames (the build's asynchronous stack unwinding),
// so the game's start-up stays one straight function on both builds. The canvas follows
// the browser window; the renderer letterboxes the 540 x 960 canvas inside it at the
// screen's own pixel density. While an input field has the keyboard, the page focuses a
// hidden text box, which brings up a phone's on-screen keyboard.
#include <SDL.h>
#include <emscripten.h>

#include <algorithm>

#include "platform/engine/event_system.h"
#include "platform/engine/world.h"
#include "platform/drivers/sdl/renderer.h"
#include "platform/drivers/sdl/window_input.h"
#include "platform/drivers/sdl/window_loop.h"

// app/web/library.js: keeps the runtime helpers SDL's browser audio calls by name.
extern "C" void dg_web_keep_runtime();

namespace dg {
namespace {

// The JavaScript inside EM_JS is not C++: the formatter would break its operators.
// clang-format off
// Resolves on the browser's next animation frame (a hidden tab has none: the game waits).
EM_ASYNC_JS(void, dg_web_next_frame, (), { await new Promise(resolve => requestAnimationFrame(resolve)); });

EM_JS(void, dg_web_keyboard, (int wanted), {
  if (Module["dgKeyboard"]) Module["dgKeyboard"](!!wanted);
});

// Tells the page the first picture is up (it records when, for the start-up figures).
EM_JS(void, dg_web_first_frame, (), {
  if (Module["dgFirstFrame"]) Module["dgFirstFrame"]();
});
// clang-format on

}  // namespace

long RunWindowLoop(World& world, Renderer& renderer, WindowInput& input, const LoopOptions& options) {
  // SDL sizes the canvas to the window on a resize: once now, so the first frame fills it.
  EM_ASM(window.dispatchEvent(new Event("resize")));
  dg_web_keep_runtime();
  const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
  const double ambientFrame = options.ambientFps > 0 ? 1.0 / options.ambientFps : 0;
  Uint64 last = SDL_GetPerformanceCounter();
  Uint64 lastDrawn = 0;
  long frames = 0;
  bool first = true;
  bool keyboard = false;
  while (!input.closed()) {
    if (!input.Pump(0)) break;
    Uint64 frameStart = SDL_GetPerformanceCounter();
    float delta = static_cast<float>(std::min<double>((frameStart - last) / frequency, options.maxDelta));
    last = frameStart;
    bool worldIdle = !first && world.Idle() && !world.events().primaryHeld();
    world.Step(first ? 1.0f / 60.0f : delta);
    // An idle world redraws at the ambient rate only (a slow sway needs no 60 fps).
    if (first || !worldIdle || (frameStart - lastDrawn) / frequency >= ambientFrame) {
      renderer.Draw(world);
      renderer.Present();
      lastDrawn = frameStart;
      if (first) dg_web_first_frame();
    }
    first = false;
    input.SyncTextInput();
    const bool wanted = SDL_IsTextInputActive() == SDL_TRUE;
    if (wanted != keyboard) dg_web_keyboard(wanted ? 1 : 0);
    keyboard = wanted;
    ++frames;
    dg_web_next_frame();
  }
  return frames;
}

// Frames follow the browser's animation frames; there is no sleep to wake from.
void WakeWindowLoop() {}

}  // namespace dg

// The page's hidden text box hands typed text and deletions to the game as SDL's own events.
extern "C" EMSCRIPTEN_KEEPALIVE void dg_web_text(const char* utf8) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  SDL_strlcpy(e.text.text, utf8, sizeof(e.text.text));
  SDL_PushEvent(&e);
}

extern "C" EMSCRIPTEN_KEEPALIVE void dg_web_key(int enter) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.keysym.sym = enter ? SDLK_RETURN : SDLK_BACKSPACE;
  e.key.keysym.scancode = enter ? SDL_SCANCODE_RETURN : SDL_SCANCODE_BACKSPACE;
  SDL_PushEvent(&e);
}
