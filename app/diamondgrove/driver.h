#pragma once
// The headless driver: plays a Script against a live World the way a player would — taps
// and drags delivered to objects by path, typing, game time in fixed 1/60 s frames, a
// movable wall clock — and checks what the screen and the store show. It stops at the
// first failing line with a message naming the line, the expected and the actual value.
//
// Game time and the wall clock move together while frames run (each frame is 1/60 s of
// the player's day); `clock` lines move the wall clock alone.
#include <cstdint>
#include <functional>
#include <string>

#include "diamondgrove/script.h"

namespace dg {

class World;
class GameObject;
class KeyValueStore;
class LogCapture;
class ManualWallClock;
class SessionRecorder;

// What the simulated ad network offers the driver; a null slot is "not available".
struct DriverAds {
  std::function<void(bool)> fill;  // ads are (or are not) ready from now on
  std::function<void()> watch;     // the rewarded video on screen plays to its end
  std::function<void()> skip;      // the rewarded video on screen is closed early
};

struct DriverHooks {
  // Draws the current frame and writes it to the file; null: `shot` lines are skipped.
  std::function<bool(const std::string& file, std::string* error)> saveShot;
  std::string screenshotDir;
  DriverAds ads;
  // The game state machine's current state name ("MenuState", …); null: not available.
  std::function<std::string()> gameState;
  // Sets the wallet outright (`balance` lines); null: those lines fail.
  std::function<void(int diamonds, double dollars)> setBalance;
  // Runs before every frame (headless play waits here for network answers already asked for).
  std::function<void()> beforeFrame;
  ManualWallClock* clock = nullptr;  // moved by frames and `clock` lines
  const KeyValueStore* store = nullptr;
  const LogCapture* log = nullptr;  // every line since the start, for `expect log`
  // Writes down every action that moves the game (not the checks and shots); null: none.
  SessionRecorder* recorder = nullptr;
};

struct DriverResult {
  bool ok = true;
  int line = 0;         // the failing line
  std::string message;  // "script.dgs:12: expect text Score \"5\": reads \"4\""
  int framesRun = 0;
};

class Driver {
 public:
  static constexpr float kStep = 1.0f / 60.0f;

  Driver(World& world, DriverHooks hooks);

  // Plays every action in order; stops at the first failure.
  DriverResult Run(const Script& script);
  // Runs one action; false with *message on failure (without the script name and line).
  bool RunAction(const ScriptAction& action, std::string* message);
  // One frame at the fixed step (the wall clock follows).
  void Frame();

  int framesRun() const { return frames_; }

 private:
  // The one object at `path`; nullptr with *message when none or several match.
  GameObject* Find(const std::string& path, std::string* message) const;
  // The text the player reads at `path`; `source`, when given: its wording as set.
  bool ReadText(const std::string& path, std::string& text, std::string* message, std::string* source = nullptr) const;
  // The recorder's line for an action about to run `frames` frames of its own.
  void Record(const ScriptAction& action, int frames);
  void SyncClock();

  World& world_;
  DriverHooks hooks_;
  int64_t clockStartMs_ = 0;
  double clockSeconds_ = 0;  // moved by frames and clock lines since the start
  int frames_ = 0;
};

// A number as the player reads it: "12.50", "-5", "6,905", "$1,000.00", "1.2K" (× 1000),
// "3M" (× 1000000), "1.2B" (× 10⁹), "1T" (× 10¹²); a lower-case "k" or "m" reads as well.
bool ReadDisplayedNumber(const std::string& text, double& value);

}  // namespace dg
