/*
 * Plays script actions against a live World. Run hands the actions one by one to RunAction, which
 * finds the objects by path, delivers the input and steps the game through Frame. Frame is the one
 * place where the world advances, so the wall clock, the frame count and the recorder stay in step
 * with it. Actions that change the game are reported to the recorder before they take effect,
 * while checks and shots are not.
 */
#include "diamondgrove/driver.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "diamondgrove/session_recorder.h"
#include "platform/engine/event_system.h"
#include "platform/engine/input_key.h"
#include "platform/engine/world.h"
#include "platform/log/log.h"
#include "platform/drivers/store/key_value_store.h"
#include "platform/time/wall_clock.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/input_field.h"
#include "platform/engine/ui/text.h"

namespace dg {
namespace {

std::string Quote(const std::string& s) { return "\"" + s + "\""; }

// Ten significant digits keep whole amounts readable in messages (1000000 rather than 1e+06) and
// hide binary rounding, so 0.1 + 0.2 prints as 0.3.
std::string Num(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.10g", v);
  return buf;
}

}  // namespace

// Strips the display marks, then lets strtod read what is left. "$1,234.5K" becomes "1234.5" with
// scale 1000, so 1234500. value is written only on success.
bool ReadDisplayedNumber(const std::string& raw, double& value) {
  size_t b = raw.find_first_not_of(" \t");
  size_t e = raw.find_last_not_of(" \t");
  // Blank text has to leave here, because substr with npos as its start would throw.
  if (b == std::string::npos) return false;
  std::string s;
  // The grouping marks and a leading dollar sign are how the number is shown, not its value.
  for (char c : raw.substr(b, e - b + 1))
    if (c != ',') s += c;
  if (s.rfind("-$", 0) == 0) s.erase(1, 1);
  else if (!s.empty() && s.front() == '$') s.erase(0, 1);
  double scale = 1;
  // At most one suffix is taken off. B and T count only as capitals.
  if (!s.empty() && (s.back() == 'k' || s.back() == 'K')) scale = 1e3, s.pop_back();
  else if (!s.empty() && (s.back() == 'm' || s.back() == 'M')) scale = 1e6, s.pop_back();
  else if (!s.empty() && s.back() == 'B') scale = 1e9, s.pop_back();
  else if (!s.empty() && s.back() == 'T') scale = 1e12, s.pop_back();
  // Text such as "$" or "K" is empty by now. strtod would return 0 with end at the start, which
  // the check below would take for a complete number.
  if (s.empty()) return false;
  errno = 0;
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  // Refuses trailing characters and out-of-range values; isfinite is needed because strtod also
  // reads "inf" and "nan".
  if (errno != 0 || end != s.c_str() + s.size() || !std::isfinite(v)) return false;
  value = v * scale;
  return true;
}

Driver::Driver(World& world, DriverHooks hooks) : world_(world), hooks_(std::move(hooks)) {
  // Reads hooks_, not the parameter, which has been moved from.
  if (hooks_.clock) clockStartMs_ = hooks_.clock->NowUnixMillis();
}

// Sets the clock from the start plus the total elapsed time instead of adding a rounded step each
// frame. Sixty frames come to 1000 ms; sixty steps rounded to 17 ms would come to 1020.
void Driver::SyncClock() {
  if (hooks_.clock) hooks_.clock->SetUnixMillis(clockStartMs_ + std::llround(clockSeconds_ * 1000.0));
}

// The clock moves before Step, so game code running in the frame already reads the frame's own
// time. The recorder is told once the frame has run.
void Driver::Frame() {
  if (hooks_.beforeFrame) hooks_.beforeFrame();
  clockSeconds_ += kStep;
  SyncClock();
  world_.Step(kStep);
  ++frames_;
  if (hooks_.recorder) hooks_.recorder->FrameRan(kStep);
}

// frames must match the number of Frame calls the action then makes itself: 1 for a press, 0 for a
// clock line.
void Driver::Record(const ScriptAction& a, int frames) {
  if (hooks_.recorder) hooks_.recorder->Action(FormatScriptAction(a), frames);
}

GameObject* Driver::Find(const std::string& path, std::string* message) const {
  bool ambiguous = false;
  GameObject* o = world_.FindByPath(path, &ambiguous);
  if (!o && message)
    *message = ambiguous ? "path " + Quote(path) + " names more than one object; give more of its path"
                         : "no object at path " + Quote(path);
  return o;
}

// Looks for a Text on the object first and in its children second, so a button's path can be used
// to read its label. message must not be null here, though Find allows it.
bool Driver::ReadText(const std::string& path, std::string& text, std::string* message, std::string* source) const {
  GameObject* o = Find(path, message);
  if (!o) return false;
  const Text* t = o->GetComponent<Text>();
  if (!t) t = o->GetComponentInChildren<Text>(true);
  if (!t) {
    *message = Quote(path) + " has no Text (nor a child with one)";
    return false;
  }
  text = t->ShownText();  // as the player reads it, in the shown language
  if (source) *source = t->text();
  return true;
}

DriverResult Driver::Run(const Script& script) {
  DriverResult r;
  for (const ScriptAction& a : script.actions) {
    std::string message;
    if (!RunAction(a, &message)) {
      r.ok = false;
      r.line = a.line;
      r.message = script.name + ":" + std::to_string(a.line) + ": " + a.source + ": " + message;
      break;
    }
  }
  // Counts from the driver's construction, so frames run before Run are included: one Frame call
  // and then a ten-frame script give 11.
  r.framesRun = frames_;
  return r;
}

// In the input cases the object is looked up before Record, so a line whose path is wrong leaves
// nothing in the recording.
bool Driver::RunAction(const ScriptAction& a, std::string* message) {
  using K = ScriptAction::Kind;
  auto fail = [&](std::string why) {
    *message = std::move(why);
    return false;
  };
  switch (a.kind) {
    case K::Press: {
      GameObject* o = Find(a.paths[0], message);
      if (!o) return false;
      InputField::EndEditingUnlessOn(o);
      Record(a, 1);
      world_.events().Press(o);
      Frame();
      return true;
    }
    case K::Drag: {
      // All paths are resolved before the pointer goes down, so a wrong last path fails without
      // leaving a drag half done.
      std::vector<ObjectRef> objects;
      for (const std::string& p : a.paths) {
        GameObject* o = Find(p, message);
        if (!o) return false;
        objects.emplace_back(o);
      }
      InputField::EndEditingUnlessOn(objects.front().get());
      // One frame for the press, one for each further object and one for the release: three paths
      // make 4.
      Record(a, static_cast<int>(objects.size()) + 1);
      world_.events().PointerDown(objects.front().get());
      Frame();
      for (size_t i = 1; i < objects.size(); ++i) {
        world_.events().SetPrimaryHeld(true);
        world_.events().PointerEnter(objects[i].get());
        Frame();
      }
      world_.events().PointerUp(objects.back().get());
      Frame();
      return true;
    }
    case K::Type: {
      GameObject* o = Find(a.paths[0], message);
      if (!o) return false;
      InputField* f = o->GetComponent<InputField>();
      if (!f) return fail(Quote(a.paths[0]) + " has no InputField");
      // Checked explicitly so that a script cannot fill in a field the player could not reach.
      if (!o->activeInHierarchy()) return fail(Quote(a.paths[0]) + " is inactive: nothing can be typed into it");
      InputField::EndEditingUnlessOn(o);
      Record(a, 1);
      f->Focus();
      f->SetText(a.text);
      Frame();
      return true;
    }
    case K::Wait: {
      // Rounded because one second divided by the float step can come out just under 60, which
      // truncation would turn into 59 frames. A wait shorter than half a frame runs none. No
      // Record is needed, as Frame reports each frame itself.
      long n = std::lround(a.number / kStep);
      for (long i = 0; i < n; ++i) Frame();
      return true;
    }
    case K::Frames:
      for (long i = 0; i < static_cast<long>(a.number); ++i) Frame();
      return true;
    case K::Clock:
      if (!hooks_.clock) return fail("the wall clock cannot be moved (no manual clock installed)");
      Record(a, 0);
      // Added to the same sum that frames add to, so the jump survives the next SyncClock. No
      // frame runs here; the game can react from the next one on.
      clockSeconds_ += a.number;
      SyncClock();
      return true;
    case K::Scene:
      // As a start that lands in this scene: its components start afresh on what is stored.
      Record(a, 1);
      world_.LoadScene(static_cast<int>(a.number));
      Frame();
      return true;
    case K::AdsFill:
      // Each ads slot is tested on its own and before Record. These lines run no frame, so a
      // script has to add some before it checks what followed.
      if (!hooks_.ads.fill) return fail("ads: the simulated ad network is not available");
      Record(a, 0);
      hooks_.ads.fill(a.flag);
      return true;
    case K::AdsWatch:
      if (!hooks_.ads.watch) return fail("ads: the simulated ad network is not available");
      Record(a, 0);
      hooks_.ads.watch();
      return true;
    case K::AdsSkip:
      if (!hooks_.ads.skip) return fail("ads: the simulated ad network is not available");
      Record(a, 0);
      hooks_.ads.skip();
      return true;
    // The pointer lines take screen positions instead of paths and run no frame of their own; the
    // script's wait and frames lines set the time between down, move and up.
    case K::PointerDown: {
      // As in the window: a tap outside the field being edited ends its editing first.
      Vec2 p{static_cast<float>(a.x), static_cast<float>(a.y)};
      if (InputField::Focused()) InputField::EndEditingUnlessOn(world_.events().Raycast(p));
      Record(a, 0);
      world_.events().MouseDown(p);
      return true;
    }
    case K::PointerMove:
      Record(a, 0);
      world_.events().MouseMove({static_cast<float>(a.x), static_cast<float>(a.y)});
      return true;
    case K::PointerUp:
      Record(a, 0);
      world_.events().MouseUp({static_cast<float>(a.x), static_cast<float>(a.y)});
      return true;
    case K::Scroll:
      Record(a, 0);
      world_.events().Scroll({static_cast<float>(a.x), static_cast<float>(a.y)},
                             {static_cast<float>(a.dx), static_cast<float>(a.dy)});
      return true;
    case K::Enter:
      Record(a, 0);
      // With no field being edited the line does nothing and still passes.
      if (InputField* f = InputField::Focused()) f->Submit();
      return true;
    case K::Key: {
      Record(a, 0);
      // Takes for granted that a.text is a name KeyFromName knows; whoever builds the action has
      // to ensure it.
      const InputKey key = *KeyFromName(a.text);
      // As in the window: Enter and Backspace edit the field being edited; F11 is the window's.
      InputField* field = InputField::Focused();
      // Tests the name as well as the key, so a Confirm key given under another name goes to
      // KeyDown even while a field is being edited.
      if (field && key == InputKey::Confirm && a.text == "Enter") field->Submit();
      else if (field && key == InputKey::StepBack && a.text == "Backspace") field->Backspace();
      else if (key == InputKey::Fullscreen) log::Info("fullscreen: no window to switch (headless)");
      else world_.events().KeyDown(key);
      return true;
    }
    case K::TextScale:
      Record(a, 0);
      // As the player's text size does (display settings), for the fit check's larger sizes.
      world_.presentation().textScale = a.number > 0 ? static_cast<float>(a.number) : 1.0f;
      return true;
    case K::Balance:
      Record(a, 0);
      if (!hooks_.setBalance) return fail("balance: this run has no wallet to set");
      // The action's range fields are reused: min carries the diamonds, cut to a whole number, and
      // max the dollars.
      hooks_.setBalance(static_cast<int>(a.min), a.max);
      return true;
    case K::Shot: {
      // Passes rather than fails, so the same script can run with or without pictures.
      if (!hooks_.saveShot || hooks_.screenshotDir.empty()) {
        log::Info("shot " + a.text + " skipped: no screenshot folder (--screenshots DIR)");
        return true;
      }
      std::error_code ec;
      // The result is not looked at here; if the folder cannot be made, saving the file is what
      // reports it.
      std::filesystem::create_directories(hooks_.screenshotDir, ec);
      std::string file = (std::filesystem::path(hooks_.screenshotDir) / (a.text + ".png")).string();
      std::string error;
      if (!hooks_.saveShot(file, &error)) return fail("screenshot not saved: " + error);
      return true;
    }
    case K::ExpectText: {
      std::string text, source;
      if (!ReadText(a.paths[0], text, message, &source)) return false;
      // What the player reads, or the wording (a template's English text, a status key)
      // that it is the shown language's form of.
      if (text == a.text || source == a.text) return true;
      // A Text attached to no object, used just to get the wording without its tags.
      Text plain;
      plain.SetText(text);
      if (plain.PlainText() == a.text) return true;  // as the player reads it, tags left out
      return fail("expected text " + Quote(a.text) + ", reads " + Quote(text));
    }
    case K::ExpectActive: {
      bool ambiguous = false;
      // Does not go through Find, because a missing object counts as inactive here: expecting
      // false passes when nothing is at the path. Several matches still fail.
      GameObject* o = world_.FindByPath(a.paths[0], &ambiguous);
      if (ambiguous) return fail("path " + Quote(a.paths[0]) + " names more than one object; give more of its path");
      bool active = o && o->activeInHierarchy();
      if (active == a.flag) return true;
      return fail(std::string("expected active ") + (a.flag ? "true" : "false") + ", is " +
                  (active ? "true" : "false") + (o ? "" : " (no object at that path)"));
    }
    case K::ExpectInteractable: {
      GameObject* o = Find(a.paths[0], message);
      if (!o) return false;
      // The Button must be on the named object itself; children are not searched as they are for
      // text.
      const Button* b = o->GetComponent<Button>();
      if (!b) return fail(Quote(a.paths[0]) + " has no Button");
      bool is = b->IsInteractable();
      if (is == a.flag) return true;
      return fail(std::string("expected interactable ") + (a.flag ? "true" : "false") + ", is " +
                  (is ? "true" : "false"));
    }
    case K::ExpectNumber: {
      std::string text;
      if (!ReadText(a.paths[0], text, message)) return false;
      Text plain;
      plain.SetText(text);
      double v = 0;
      if (!ReadDisplayedNumber(plain.PlainText(), v))
        return fail("expected a number in " + Num(a.min) + ".." + Num(a.max) + ", reads " + Quote(text) +
                    " (not a number)");
      // Both ends are included, and the number is compared at full scale: a label reading "1.2K"
      // lies within 1000..1200.
      if (v >= a.min && v <= a.max) return true;
      return fail("expected a number in " + Num(a.min) + ".." + Num(a.max) + ", reads " + Quote(text));
    }
    case K::ExpectStoreNum:
    case K::ExpectStore: {
      if (!hooks_.store) return fail("no store is open");
      std::optional<std::string> stored = hooks_.store->GetAsText(a.paths[0]);
      // An absent key reads as empty text, so expecting "" passes for it as well. The number check
      // further down treats absent as a failure.
      std::string value = stored.value_or("");
      if (a.kind == K::ExpectStore) {
        if (value == a.text) return true;
        return fail("expected stored " + Quote(a.paths[0]) + " = " + Quote(a.text) + ", is " +
                    (stored ? Quote(value) : std::string("absent")));
      }
      double v = 0;
      if (!stored)
        return fail("expected stored " + Quote(a.paths[0]) + " in " + Num(a.min) + ".." + Num(a.max) + ", is absent");
      if (!ReadDisplayedNumber(value, v))
        return fail("expected stored " + Quote(a.paths[0]) + " in " + Num(a.min) + ".." + Num(a.max) + ", is " +
                    Quote(value) + " (not a number)");
      if (v >= a.min && v <= a.max) return true;
      return fail("expected stored " + Quote(a.paths[0]) + " in " + Num(a.min) + ".." + Num(a.max) + ", is " + value);
    }
    case K::ExpectState: {
      if (!hooks_.gameState) return fail("expect state: the game's state machine is not available");
      std::string state = hooks_.gameState();
      if (state == a.text) return true;
      return fail("expected state " + a.text + ", is " + (state.empty() ? std::string("(none)") : state));
    }
    case K::ExpectLog: {
      if (!hooks_.log) return fail("expect log: no log capture installed");
      // Searches everything captured so far, so a match may come from long before the previous
      // line of the script.
      if (hooks_.log->Contains(a.text)) return true;
      return fail("expected a log line containing " + Quote(a.text) + ", none since the start does");
    }
  }
  // Reached only by a kind without a case above, as every case returns.
  return fail("unknown action");
}

}  // namespace dg
