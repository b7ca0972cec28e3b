#pragma once
// The game's frame loop in a window: input, one World frame with the real elapsed time,
// then the picture brought up to date, at most 60 frames a second (vsync where the display
// has it). Only what changed on screen is repainted, and a frame that changed nothing is
// neither drawn nor shown.
// While the world is idle (no routine, delayed call or tween waits on time) and nothing
// on screen moves by itself, the loop sleeps on the event queue, waking a few times a
// second so per-frame countdowns stay current: an idle game uses almost no CPU.
namespace dg {

class World;
class Renderer;
class WindowInput;

struct LoopOptions {
  int maxFps = 60;
  int ambientFps = 30;     // when only self-moving decorations (a swaying tree, a caret) animate
  int idleWakeMs = 250;    // longest sleep while idle
  float maxDelta = 0.25f;  // a longer pause (a dragged window, a breakpoint) counts as this
};

// Runs until the window is closed. Returns the number of World frames run (the drawn ones
// are counted in the renderer's paint statistics).
long RunWindowLoop(World& world, Renderer& renderer, WindowInput& input, const LoopOptions& options = {});

// Wakes a sleeping loop from any thread (work queued for the main thread should call it).
void WakeWindowLoop();

}  // namespace dg
