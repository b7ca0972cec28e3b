#pragma once
// Singleton<T>: the base of the game's service components (PlayerService, GameService,
// PanelManager). A service is created on first use as a component of the one
// shared host object "[Singleton Manager]", which survives scene loads, so no scene has
// to carry it.
//
//   class PlayerService final : public Singleton<PlayerService> { … };
//   PlayerService::Instance()->SetDiamondNum(5);
//
// Main thread only; no locks. A service's static pointer belongs to the World that holds
// its component: it is cleared when that component is destroyed (Dispose, or the World
// going away), so every test World starts without services.
//
// A service overrides init() to load its data, OnServiceDestroy() instead of OnDestroy
// and OnServiceQuit() instead of OnApplicationQuit (both of those are final here, so the
// base's own bookkeeping always runs).
#include <cstdlib>
#include <string>
#include <typeinfo>

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/log/log.h"

namespace dg {

class SingletonBase : public Component {
 public:
  // The name of the shared host object.
  static constexpr const char* SINGLETON_NAME = "[Singleton Manager]";
  // Set once the application starts quitting; from then on no service is created. Reset
  // when the host object itself is destroyed (the World that owned it is ending).
  static inline bool appQuiting = false;

 protected:
  // The live World's host object, created (and kept across scene loads) when missing;
  // nullptr, with an error line, when no World exists.
  static GameObject* FindOrCreateHost();
  // Logs the failed conversion of ExInstance and stops the program: a programming error.
  [[noreturn]] static void FailedConversion(const char* from, const char* to);
};

template <class T>
class Singleton : public SingletonBase {
 public:
  // The service, created on the host object on first request (and init() called once).
  // nullptr once the application is quitting and the service was never created.
  static T* Instance() {
    if (_instance) return _instance;
    if (appQuiting) return nullptr;
    GameObject* hostObject = FindOrCreateHost();
    if (!hostObject) return nullptr;
    if (T* existing = hostObject->GetComponent<T>()) {
      _instance = existing;  // already attached: not initialised again
      return _instance;
    }
    T* created = hostObject->AddComponent<T>();
    _instance = created;
    static_cast<Singleton<T>*>(created)->init();
    return _instance;
  }

  // Instance() as a C; nullptr when there is none. A service that is not a C is a
  // programming error: logged, and the program stops.
  template <class C>
  static C* ExInstance() {
    T* service = Instance();
    if (!service) return nullptr;
    C* converted = dynamic_cast<C*>(service);
    if (!converted) FailedConversion(typeid(T).name(), typeid(C).name());
    return converted;
  }

  // Destroys the service's component (removed at the end of the frame) and forgets it, so
  // the next Instance() makes a fresh one.
  static void Dispose() {
    if (!_instance) return;
    T* doomed = _instance;
    _instance = nullptr;
    doomed->world().Destroy(static_cast<Component*>(doomed));
  }

  // True when no service exists.
  static bool IsDisposed() { return _instance == nullptr; }

 protected:
  Singleton() = default;

  // Called once on a service that Instance() has just created; the base does nothing.
  virtual void init() {}
  // Called when the service's component is destroyed, after the base forgot it.
  virtual void OnServiceDestroy() {}
  // Called when the application quits, after appQuiting was set.
  virtual void OnServiceQuit() {}

  void OnDestroy() final {
    if (_instance == this) _instance = nullptr;
    // The game never destroys the host object: when it goes, its World is ending.
    if (gameObject().destroyed()) appQuiting = false;
    OnServiceDestroy();
  }

  void OnApplicationQuit() final {
    appQuiting = true;
    OnServiceQuit();
  }

 private:
  static inline T* _instance = nullptr;
};

}  // namespace dg
