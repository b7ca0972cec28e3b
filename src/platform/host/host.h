#pragma once
// The platform services a running game uses — the store, sound, vibration, analytics, the
// network and the ad SDK — installed by the program (or a test) before the
// game's scenes run. Game code reaches them through host(); a missing service is a
// set-up mistake and stops the program with a message naming it.
#include <functional>
#include <string>

#include "platform/drivers/store/store_status.h"
#include "platform/host/app_identity.h"

namespace dg {

class KeyValueStore;
class AudioPlayer;
class Haptics;
class Analytics;
class HttpClient;
class Ping;
class AdSdk;

struct Host {
  KeyValueStore* store = nullptr;
  AudioPlayer* audio = nullptr;
  Haptics* haptics = nullptr;
  Analytics* analytics = nullptr;
  HttpClient* http = nullptr;
  Ping* ping = nullptr;
  AdSdk* ads = nullptr;

  // How the store found the player's save when it opened (the save was damaged and set
  // aside; progress cannot be kept). The game tells the player once, taking it from here.
  StoreStatus storeOpened = StoreStatus::Sound;

  // The program's identity as it gave it at start (empty names until then).
  AppIdentity app;
  std::string version;  // the program's version, as its build defines it
  bool debugBuild = false;
  // Asks the device never to dim or lock the screen while the game runs.
  std::function<void()> keepScreenAwake;
  // Wakes a main loop that sleeps while the game is idle; callable from any thread.
  std::function<void()> wakeMainLoop;

  KeyValueStore& Store() const;
  AudioPlayer& Audio() const;
  Haptics& Vibration() const;
  Analytics& Stats() const;
  HttpClient& Http() const;
  Ping& Pinger() const;
  AdSdk& Ads() const;
};

// The installed host (an empty one until SetHost).
Host& host();
// Installs `h` (the caller keeps it alive); nullptr restores the empty host.
void SetHost(Host* h);

// Installs a host for the life of a scope (tests).
class ScopedHost {
 public:
  explicit ScopedHost(Host& h) : previous_(&host()) { SetHost(&h); }
  ~ScopedHost() { SetHost(previous_); }
  ScopedHost(const ScopedHost&) = delete;
  ScopedHost& operator=(const ScopedHost&) = delete;

 private:
  Host* previous_;
};

}  // namespace dg
