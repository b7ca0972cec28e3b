#include "platform/drivers/sdl/sdl_session.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include "platform/log/log.h"

namespace dg {

SdlSession::SdlSession(bool headless) {
  if (headless) {
    // Offscreen drawing needs no video device; sound goes to the silent driver.
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  }
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");  // fingers arrive as touch events only once
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");  // and as mouse events, which we use
  Uint32 flags = SDL_INIT_EVENTS | (headless ? 0u : SDL_INIT_VIDEO);
  if (SDL_Init(flags) != 0) {
    error_ = std::string("SDL could not start: ") + SDL_GetError();
    return;
  }
  video_ = true;
  // A window also takes gamepads, through SDL's game-controller API; the game plays on
  // without them when the system has none to offer.
  if (!headless && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
    log::Info(std::string("no gamepads: ") + SDL_GetError());
  if (TTF_Init() != 0) {
    error_ = std::string("the font engine could not start: ") + TTF_GetError();
    return;
  }
  ttf_ = true;
  ok_ = true;
}

void SdlSession::KeepScreenAwake() {
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_DisableScreenSaver();
}

void SdlSession::ShowMessage(const std::string& title, const std::string& text) {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), text.c_str(), nullptr) != 0)
    log::Warning(std::string("the message box could not be shown: ") + SDL_GetError());
}

SdlSession::~SdlSession() {
  if (ttf_) TTF_Quit();
  if (video_) SDL_Quit();
}

}  // namespace dg
