#pragma once
// GameTest: the fixture of every game test. Each test gets
//   - a temporary data folder with a real store (KeyValueStore::Open),
//   - recording audio, haptics and analytics,
//   - a ManualWallClock installed as the wall clock (2026-01-01 00:00:00 UTC),
//   - a World on the repository's assets, and a Host with all of the above installed;
// the game's components registered and its hooks wired (flow/game_wiring.h); the hooks
// of flow/game_hooks.h and core/seams.h are restored after the test.
//
// Teardown destroys the World (every component's OnDestroy runs, the services' statics
// are cleared) before the store closes.
//
// To add a platform fake (http, ping, ads): make it a member here, set its pointer in
// InstallHost(), and it is there for every test.
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "core/seams.h"
#include "flow/game_hooks.h"
#include "platform/analytics/recording_analytics.h"
#include "core/game_clips.h"
#include "platform/audio/recording_audio.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/host/host.h"
#include "platform/drivers/store/key_value_store.h"
#include "platform/time/wall_clock.h"
#include "support/temp_folder.h"

namespace dg {
class Button;
}

namespace dg::testing {

// Anchors `o` to fill its parent, as the game scene's canvas and panel roots are, for
// fixtures that build a piece of that scene by hand.
void Stretch(GameObject* o);

class GameTest : public ::testing::Test {
 protected:
  GameTest();
  ~GameTest() override;

  // ---- Scene ----
  // Loads assets/Scenes/<index>.json now and runs one frame (so Starts have run).
  void LoadScene(int index);
  // An instance of the template ("Prefabs/Main/Main") under `parent` (nullptr: a root).
  GameObject* Instantiate(std::string_view path, GameObject* parent = nullptr);
  // FindByPath, failing the test (and returning nullptr) when nothing or more than one
  // object matches.
  GameObject* Find(std::string_view path);

  // ---- Time ----
  // One frame of `delta` game seconds.
  void Step(float delta = 1.0f / 60.0f);
  // Frames of 1/60 s until `seconds` of game time have passed.
  void Advance(double seconds);
  // Moves the wall clock (deadlines, stamps); no frame runs.
  void AdvanceWall(double seconds) { wallClock.AdvanceSeconds(seconds); }
  void AdvanceWallDays(double days) { wallClock.AdvanceSeconds(days * 86400.0); }

  // ---- Player actions ----
  // Presses (down, up, click) the object at `path`; false when there is none.
  bool Press(std::string_view path);
  // The Text at `path` (the object or its first child with one); "" with a test failure
  // when there is none.
  std::string TextAt(std::string_view path);
  // The component T on the object at `path`. None there throws, which fails the test at
  // the line that asked (`what` names the kind in the message: "button", "slider").
  template <class T>
  T& ComponentAt(std::string_view path, std::string_view what) {
    GameObject* o = Find(path);
    T* c = o ? o->GetComponent<T>() : nullptr;
    if (!c) throw std::runtime_error("no " + std::string(what) + " at " + std::string(path));
    return *c;
  }
  Button& ButtonAt(std::string_view path);
  // The object at `path` is shown (active in the hierarchy); false, with a test failure,
  // when nothing is there.
  bool Shown(std::string_view path);

  // ---- Restart ----
  // Ends the World as the game would on exit, reopens the store from the same folder and
  // makes a fresh World: "the next start". With `assetsRoot`, the new World reads its
  // assets from there (a folder holding Data/, Prefabs/, …) instead of the repository's.
  void RestartGame(const std::string& assetsRoot = "");

  // ---- Crashes ----
  enum class WalletValue { Dollars, Diamonds, AutoClick, DoubleClick };
  // Runs `act` in a forked child on its own connection to the store and kills the child
  // (SIGKILL) from inside the `nth` time that `act` makes the wallet tell its listeners of
  // `value` — just after that change was written, before anything after it. "" when the
  // child died that way, kActFinished when `act` ended first, otherwise what happened.
  // The child has no other thread: `act` must not wait for one (an ad SDK's event thread,
  // for instance).
  std::string KilledAtWalletChange(WalletValue value, int nth, const std::function<void()>& act);
  // Killed at the first change.
  std::string KilledAtWalletChange(WalletValue value, const std::function<void()>& act) {
    return KilledAtWalletChange(value, 1, act);
  }
  static constexpr const char* kActFinished = "the child finished without being killed";
  // Runs `act` in a forked child as above and kills it (SIGKILL) the moment `act` returns:
  // in the middle of whatever it left under way (a wheel turning, icons flying, a panel
  // open), after its last write. "" when the child died that way.
  std::string KilledAfter(const std::function<void()>& act);
  // The store as the next start reads it from disk (store() keeps its own view).
  std::unique_ptr<KeyValueStore> OnDisk();

  KeyValueStore& store() { return *store_; }
  World& world() { return *world_; }

  TempFolder dataFolder{"dg-game"};
  RecordingAudio audio{kAudioClipCount};
  RecordingHaptics haptics;
  RecordingAnalytics analytics;
  ManualWallClock wallClock;
  Host hostServices;

 private:
  void InstallHost();
  void DestroyWorld();

  std::unique_ptr<KeyValueStore> store_;
  TempFolder diskCopies_{"dg-game-disk"};  // what OnDisk read, one folder per call
  int diskCopiesMade_ = 0;
  std::unique_ptr<ScopedHost> scopedHost_;
  std::unique_ptr<World> world_;
  GameHooks savedHooks_;
  Seams savedSeams_;
};

}  // namespace dg::testing
