/*
 * Runs the frame loop on the desktop: each pass takes input, steps the world, draws if needed and
 * sleeps off what is left of the frame's time. The idle state left by one pass decides how long
 * the next may wait for events.
 */
#include "platform/drivers/sdl/window_loop.h"

#include <SDL.h>

#include <algorithm>

#include "platform/engine/event_system.h"
#include "platform/engine/world.h"
#include "platform/drivers/sdl/renderer.h"
#include "platform/drivers/sdl/window_input.h"

namespace dg {

long RunWindowLoop(World& world, Renderer& renderer, WindowInput& input, const LoopOptions& options) {
  const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
  const double minFrame = options.maxFps > 0 ? 1.0 / options.maxFps : 0;
  const double ambientFrame = options.ambientFps > 0 ? 1.0 / options.ambientFps : minFrame;
  Uint64 last = SDL_GetPerformanceCounter();
  long frames = 0;
  bool first = true;
  while (!input.closed()) {
    // The first pass never counts as idle, so the first picture does not wait for an event.
    bool worldIdle = !first && world.Idle() && !world.events().primaryHeld();
    bool idle = worldIdle && !renderer.animating();
    if (!input.Pump(idle ? options.idleWakeMs : 0)) break;
    Uint64 frameStart = SDL_GetPerformanceCounter();
    float delta = static_cast<float>(std::min<double>((frameStart - last) / frequency, options.maxDelta));
    last = frameStart;
    // The first step gets a fixed length, as no earlier frame exists to measure from.
    world.Step(first ? 1.0f / 60.0f : delta);
    first = false;
    // Logic runs every pass; a frame in which nothing on screen changed is neither drawn
    // nor shown.
    if (renderer.Draw(world)) renderer.Present();
    input.SyncTextInput();
    ++frames;
    double spent = (SDL_GetPerformanceCounter() - frameStart) / frequency;
    double budget = worldIdle ? ambientFrame : minFrame;  // a slow sway needs no 60 fps
    // At 60 fps a pass that took 5 ms sleeps 11 ms, the fraction being cut off.
    if (spent < budget) SDL_Delay(static_cast<Uint32>((budget - spent) * 1000));
  }
  return frames;
}

void WakeWindowLoop() {
  if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
  SDL_Event e{};
  // Pump has no case for this type, so the event does nothing but end the wait.
  e.type = SDL_USEREVENT;
  SDL_PushEvent(&e);
}

}  // namespace dg
