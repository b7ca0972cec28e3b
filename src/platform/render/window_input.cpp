/*
 * Drains SDL's event queue and turns each event into calls on the world, its event system or the
 * focused input field. Pointer positions go from window units to output pixels in Pump, then to
 * canvas points in the handlers, which tell the observer before passing them on. Focus is looked
 * up afresh for each key or text event, so a click earlier in the same batch already decides where
 * later typing goes. SyncTextInput runs separately, since it needs the caret rectangle from the
 * renderer.
 */
#include "platform/render/window_input.h"

#include <SDL.h>

#include "platform/engine/event_system.h"
#include "platform/engine/world.h"
#include "platform/render/renderer.h"
#include "platform/ui/input_field.h"

namespace dg {

Vec2 WindowInput::ToCanvas(Vec2 pixel) const { return renderer_.viewport().PixelToCanvas(pixel); }

void WindowInput::PointerDown(Vec2 pixel) {
  lastPixel_ = pixel;
  Vec2 p = ToCanvas(pixel);
  // A tap outside the field that has the keyboard ends its editing.
  if (InputField::Focused()) InputField::EndEditingUnlessOn(world_.events().Raycast(p));
  // Observed after any editing has ended but before the world reacts, so a recorder sees the input
  // ahead of its effects.
  Observe(CanvasInput::Kind::PointerDown, p);
  world_.events().MouseDown(p);
}

void WindowInput::PointerMove(Vec2 pixel) {
  lastPixel_ = pixel;
  Vec2 p = ToCanvas(pixel);
  Observe(CanvasInput::Kind::PointerMove, p);
  world_.events().MouseMove(p);
}

void WindowInput::PointerUp(Vec2 pixel) {
  lastPixel_ = pixel;
  Vec2 p = ToCanvas(pixel);
  Observe(CanvasInput::Kind::PointerUp, p);
  world_.events().MouseUp(p);
}

void WindowInput::Wheel(Vec2 pixel, Vec2 delta) {
  Vec2 p = ToCanvas(pixel);
  Observe(CanvasInput::Kind::Wheel, p, delta);
  world_.events().Scroll(p, delta);
}

void WindowInput::Observe(CanvasInput::Kind kind, Vec2 point, Vec2 delta) const {
  if (observer) observer(CanvasInput{kind, point, delta});
}

void WindowInput::TypeText(const std::string& utf8) {
  if (InputField* f = InputField::Focused(); f && f->interactable) f->Type(utf8);
}

void WindowInput::Backspace() {
  if (InputField* f = InputField::Focused(); f && f->interactable) f->Backspace();
}

// Reported even when no field has focus, unlike typed text and Backspace, which the observer never
// sees.
void WindowInput::Enter() {
  Observe(CanvasInput::Kind::Enter, {});
  if (InputField* f = InputField::Focused()) f->Submit();
}

bool WindowInput::Pump(int waitMs) {
  SDL_Event e;
  // Only this first fetch may block; the loop's later polls return at once, so a burst of events
  // is handled in one call.
  bool have = waitMs > 0 ? SDL_WaitEventTimeout(&e, waitMs) != 0 : SDL_PollEvent(&e) != 0;
  while (have) {
    auto pixel = [&](int x, int y) { return renderer_.WindowToPixel({static_cast<float>(x), static_cast<float>(y)}); };
    switch (e.type) {
      case SDL_QUIT:
        // Stays set for good. Events still queued behind the quit are handled before Pump returns
        // false.
        closed_ = true;
        world_.SendApplicationQuit();
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT) PointerDown(pixel(e.button.x, e.button.y));
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT) PointerUp(pixel(e.button.x, e.button.y));
        break;
      case SDL_MOUSEMOTION: PointerMove(pixel(e.motion.x, e.motion.y)); break;
      case SDL_MOUSEWHEEL:
        // The wheel acts at the last pointer position, kept in output pixels. A flipped direction
        // negates only the vertical turn: preciseY 1 arrives as -1.
        Wheel(lastPixel_,
              {e.wheel.preciseX, e.wheel.preciseY * (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f)});
        break;
      case SDL_TEXTINPUT: TypeText(e.text.text); break;
      case SDL_KEYDOWN:
        if (e.key.keysym.sym == SDLK_BACKSPACE) Backspace();
        else if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) Enter();
        else if (e.key.keysym.sym == SDLK_v && (e.key.keysym.mod & KMOD_CTRL) && SDL_HasClipboardText()) {
          // SDL hands over an allocated copy that must be released with SDL_free; pasted text then
          // takes the same path as typed text.
          char* text = SDL_GetClipboardText();
          if (text) {
            TypeText(text);
            SDL_free(text);
          }
        }
        break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_FOCUS_GAINED: world_.SendApplicationFocus(true); break;
          case SDL_WINDOWEVENT_FOCUS_LOST: world_.SendApplicationFocus(false); break;
          case SDL_WINDOWEVENT_MINIMIZED: world_.SendApplicationPause(true); break;
          case SDL_WINDOWEVENT_RESTORED:
            world_.SendApplicationPause(false);
            renderer_.Invalidate();
            break;
          // The window system lost what was shown: the next frame is drawn whole.
          case SDL_WINDOWEVENT_EXPOSED: renderer_.Invalidate(); break;
          default: break;
        }
        break;
      case SDL_RENDER_TARGETS_RESET: renderer_.Invalidate(); break;
      case SDL_APP_WILLENTERBACKGROUND: world_.SendApplicationPause(true); break;
      case SDL_APP_DIDENTERFOREGROUND: world_.SendApplicationPause(false); break;
      default: break;
    }
    have = SDL_PollEvent(&e) != 0;
  }
  return !closed_;
}

void WindowInput::SyncTextInput() {
  // The rectangle is refreshed on every call while a field has focus, because the caret moves as
  // text is typed; starting and stopping happen only on a change.
  bool want = InputField::Focused() != nullptr;
  if (want) {
    int x, y, w, h;
    if (renderer_.CaretRect(x, y, w, h)) {
      Vec2 p = renderer_.PixelToWindow({static_cast<float>(x), static_cast<float>(y)});
      Vec2 s = renderer_.PixelToWindow({static_cast<float>(w), static_cast<float>(h)});
      // The casts drop fractions, so one is added to keep a thin caret from vanishing: a width of
      // 0.5 becomes 1, not 0.
      SDL_Rect r{static_cast<int>(p.x), static_cast<int>(p.y), static_cast<int>(s.x) + 1, static_cast<int>(s.y) + 1};
      SDL_SetTextInputRect(&r);
    }
  }
  if (want == textInputOn_) return;
  textInputOn_ = want;
  if (want) SDL_StartTextInput();
  else SDL_StopTextInput();
}

}  // namespace dg
