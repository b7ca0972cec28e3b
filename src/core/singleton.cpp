/*
 * Finds or creates the one host object that the service components share, and stops the program
 * when a service is asked for as a type it is not.
 */
#include "core/singleton.h"

namespace dg {

GameObject* SingletonBase::FindOrCreateHost() {
  if (!World::HasCurrent()) {
    log::Error(std::string("services: no World exists, so \"") + SINGLETON_NAME +
               "\" cannot be created; create the World before asking for a service");
    return nullptr;
  }
  World& world = World::Current();
  // Found by name, so a second service type joins the existing object.
  GameObject* host = world.FindObject(SINGLETON_NAME);
  if (!host) {
    host = world.CreateObject(SINGLETON_NAME);
    world.DontDestroyOnLoad(host);
  }
  return host;
}

void SingletonBase::FailedConversion(const char* from, const char* to) {
  log::Error(std::string("Singleton::ExInstance: the service ") + from + " is not a " + to);
  std::abort();
}

}  // namespace dg
