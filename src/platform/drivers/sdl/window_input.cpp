/*
 * Drains SDL's event queue and turns each event into a call on the world, the renderer or the
 * focused input field. Pump picks the handler; the pointer handlers convert output pixels to
 * canvas points, show the input to the observer and then pass it to the world's event system. Keys
 * go by name through Key, so a script and a real keyboard take the same path. SyncTextInput runs
 * apart from Pump and follows whichever field has the focus at that moment.
 */
#include "platform/drivers/sdl/window_input.h"

#include <SDL.h>

#include "platform/engine/event_system.h"
#include "platform/engine/input_key.h"
#include "platform/engine/world.h"
#include "platform/log/log.h"
#include "platform/drivers/sdl/renderer.h"
#include "platform/engine/ui/input_field.h"

namespace dg {

Vec2 WindowInput::ToCanvas(Vec2 pixel) const { return renderer_.viewport().PixelToCanvas(pixel); }

void WindowInput::PointerDown(Vec2 pixel) {
  lastPixel_ = pixel;
  Vec2 p = ToCanvas(pixel);
  // A tap outside the field that has the keyboard ends its editing.
  if (InputField::Focused()) InputField::EndEditingUnlessOn(world_.events().Raycast(p));
  // The observer runs before the event system, so it sees the input ahead of whatever the press
  // sets off.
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

// Unlike the pointer handlers, this leaves lastPixel_ alone: a wheel turn does not move the
// pointer.
void WindowInput::Wheel(Vec2 pixel, Vec2 delta) {
  Vec2 p = ToCanvas(pixel);
  Observe(CanvasInput::Kind::Wheel, p, delta);
  world_.events().Scroll(p, delta);
}

void WindowInput::Observe(CanvasInput::Kind kind, Vec2 point, Vec2 delta) const {
  if (observer) observer(CanvasInput{kind, point, delta, {}});
}

void WindowInput::TypeText(const std::string& utf8) {
  // Text is dropped when no field has the focus or the focused one is not interactable.
  if (InputField* f = InputField::Focused(); f && f->interactable) f->Type(utf8);
}

void WindowInput::Backspace() {
  if (InputField* f = InputField::Focused(); f && f->interactable) f->Backspace();
}

void WindowInput::Enter() {
  // Enter has no position, so the observer gets a zero point; it is told even when no field is
  // there to submit.
  Observe(CanvasInput::Kind::Enter, {});
  if (InputField* f = InputField::Focused()) f->Submit();
}

void WindowInput::Key(const std::string& name) {
  const std::optional<InputKey> key = KeyFromName(name);
  // An unknown name ends here, before the observer, so only names that KeyFromName accepts are
  // reported.
  if (!key) return;
  if (*key == InputKey::Fullscreen) {
    // The window's own: no game state changes, so a recording leaves it out.
    renderer_.ToggleFullscreen();
    return;
  }
  if (observer) {
    CanvasInput input;
    input.kind = CanvasInput::Kind::Key;
    input.keyName = name;
    observer(input);
  }
  world_.events().KeyDown(*key);
}

void WindowInput::OpenGamepad(int deviceIndex) {
  // Joysticks for which SDL has no game-controller mapping are left unopened.
  if (!SDL_IsGameController(deviceIndex)) return;
  // SDL keeps the opened controller; its events arrive until it is unplugged.
  if (SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex))
    log::Info(std::string("gamepad connected: ") +
              (SDL_GameControllerName(pad) ? SDL_GameControllerName(pad) : "unnamed"));
  else log::Warning(std::string("a gamepad could not be opened: ") + SDL_GetError());
}

namespace {

// The script name of a keyboard key the game answers; null for the others.
const char* KeyboardName(const SDL_Keysym& key) {
  // These names must be ones KeyFromName knows, or Key drops the press without a message.
  switch (key.sym) {
    case SDLK_ESCAPE: return "Escape";
    case SDLK_TAB: return (key.mod & KMOD_SHIFT) ? "Shift+Tab" : "Tab";
    case SDLK_UP: return "Up";
    case SDLK_DOWN: return "Down";
    case SDLK_LEFT: return "Left";
    case SDLK_RIGHT: return "Right";
    case SDLK_F11: return "F11";
    default: return nullptr;
  }
}

// Gives null for a button without a name here, and Pump then ignores the press.
const char* GamepadName(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return "PadA";
    case SDL_CONTROLLER_BUTTON_B: return "PadB";
    case SDL_CONTROLLER_BUTTON_X: return "PadX";
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return "PadUp";
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return "PadDown";
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return "PadLeft";
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return "PadRight";
    default: return nullptr;
  }
}

}  // namespace

bool WindowInput::Pump(int waitMs) {
  SDL_Event e;
  // Only the first event may be waited for; the poll at the end of the loop takes the rest without
  // sleeping, and a timeout skips the loop.
  bool have = waitMs > 0 ? SDL_WaitEventTimeout(&e, waitMs) != 0 : SDL_PollEvent(&e) != 0;
  while (have) {
    // SDL reports the mouse in window units, while the pointer handlers take output pixels; the
    // two differ on a high-density display.
    auto pixel = [&](int x, int y) { return renderer_.WindowToPixel({static_cast<float>(x), static_cast<float>(y)}); };
    switch (e.type) {
      case SDL_QUIT:
        // The events still queued are handled before Pump returns false, and closed_ is not
        // cleared again.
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
        // The scroll lands where the pointer last was. SDL negates the amounts when the direction
        // is flipped, so a preciseY of 1.5 is passed on as -1.5.
        Wheel(lastPixel_,
              {e.wheel.preciseX, e.wheel.preciseY * (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f)});
        break;
      case SDL_TEXTINPUT: TypeText(e.text.text); break;
      case SDL_KEYDOWN:
        // Enter and Backspace edit the field being edited; without one they are the game's,
        // as the other keys are, once a press (a held key's repeats would press twice).
        if (e.key.keysym.sym == SDLK_BACKSPACE) {
          // Repeats pass here, so holding Backspace goes on deleting in the field.
          if (InputField::Focused()) Backspace();
          else if (!e.key.repeat) Key("Backspace");
        } else if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) {
          if (InputField::Focused()) Enter();
          else if (!e.key.repeat) Key("Enter");
        } else if (const char* name = KeyboardName(e.key.keysym)) {
          if (!e.key.repeat) Key(name);
        } else if (e.key.keysym.sym == SDLK_v && (e.key.keysym.mod & KMOD_CTRL) && SDL_HasClipboardText()) {
          // SDL hands over an allocated copy of the clipboard text, which must be released with
          // SDL_free once it has been typed.
          char* text = SDL_GetClipboardText();
          if (text) {
            TypeText(text);
            SDL_free(text);
          }
        }
        break;
      // For this event SDL puts a device index in which, as SDL_GameControllerOpen needs; in the
      // other controller events it is an instance id.
      case SDL_CONTROLLERDEVICEADDED: OpenGamepad(e.cdevice.which); break;
      case SDL_CONTROLLERBUTTONDOWN:
        if (const char* name = GamepadName(e.cbutton.button)) Key(name);
        break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_FOCUS_GAINED: world_.SendApplicationFocus(true); break;
          case SDL_WINDOWEVENT_FOCUS_LOST: world_.SendApplicationFocus(false); break;
          case SDL_WINDOWEVENT_MINIMIZED: world_.SendApplicationPause(true); break;
          case SDL_WINDOWEVENT_RESTORED:
            world_.SendApplicationPause(false);
            // Redraws the whole picture after the window comes back, since the loop otherwise
            // skips frames in which nothing changed.
            renderer_.Invalidate();
            break;
          // The window system lost what was shown: the next frame is drawn whole.
          case SDL_WINDOWEVENT_EXPOSED: renderer_.Invalidate(); break;
          default: break;
        }
        break;
      // SDL sends this when render targets have lost their contents, so nothing painted earlier
      // can be reused.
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
  bool want = InputField::Focused() != nullptr;
  if (want) {
    int x, y, w, h;
    // The rectangle is refreshed on each call while a field is focused, because the caret moves as
    // text is typed; without a caret the last one stays.
    if (renderer_.CaretRect(x, y, w, h)) {
      Vec2 p = renderer_.PixelToWindow({static_cast<float>(x), static_cast<float>(y)});
      Vec2 s = renderer_.PixelToWindow({static_cast<float>(w), static_cast<float>(h)});
      // The casts cut fractions off: a width of 0.5 would become 0, and the added 1 keeps the
      // rectangle from being empty.
      SDL_Rect r{static_cast<int>(p.x), static_cast<int>(p.y), static_cast<int>(s.x) + 1, static_cast<int>(s.y) + 1};
      SDL_SetTextInputRect(&r);
    }
  }
  // SDL's text input is switched only on a change, not on every frame.
  if (want == textInputOn_) return;
  textInputOn_ = want;
  if (want) SDL_StartTextInput();
  else SDL_StopTextInput();
}

}  // namespace dg
