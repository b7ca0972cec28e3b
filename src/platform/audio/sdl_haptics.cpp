/*
 * Rumbles on the first haptic device that can do so. The constructor starts SDL's haptic subsystem
 * and then opens the device, and the destructor undoes both in reverse order. Vibrate uses the
 * handle in between.
 */
#include "platform/audio/sdl_haptics.h"

#include "platform/log/log.h"

#include <SDL.h>

#include <string>

namespace dg {
namespace {

// The device comes back open with rumble initialised, and the caller must close it. A candidate
// that fails either test is closed before the next is tried.
SDL_Haptic* OpenFirstRumble() {
  for (int i = 0; i < SDL_NumHaptics(); ++i) {
    SDL_Haptic* h = SDL_HapticOpen(i);
    if (!h) continue;
    if (SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0) return h;
    SDL_HapticClose(h);
  }
  return nullptr;
}

}  // namespace

SdlHaptics::SdlHaptics() {
  if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) {
    log::Info(std::string("haptics: no haptic support (") + SDL_GetError() + "); vibration is off");
    return;
  }
  // Set before the search, so the destructor releases the subsystem even when no device is found.
  subsystem_ = true;
  SDL_Haptic* h = OpenFirstRumble();
  if (!h) {
    log::Info("haptics: no device that can rumble; vibration is off");
    return;
  }
  device_ = h;
  const char* name = SDL_HapticName(SDL_HapticIndex(h));
  log::Info(std::string("haptics: rumble on \"") + (name ? name : "unnamed device") + "\"");
}

SdlHaptics::~SdlHaptics() {
  if (device_) SDL_HapticClose(static_cast<SDL_Haptic*>(device_));
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
}

void SdlHaptics::Vibrate() {
  if (!device_ || !enabled()) return;
  if (SDL_HapticRumblePlay(static_cast<SDL_Haptic*>(device_), kStrength, kMilliseconds) != 0 && !playFailed_) {
    // Said once: a device that fails once (unplugged pad) will usually keep failing.
    playFailed_ = true;
    log::Warning(std::string("haptics: rumble failed (") + SDL_GetError() + ")");
  }
}

}  // namespace dg
