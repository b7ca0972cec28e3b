/*
 * Works out per-user folders from the environment and returns them as paths, without creating
 * anything on disk. XdgFolder holds the shared lookup, and each public function decides what an
 * empty result becomes.
 */
#include "platform/drivers/settings/data_folder.h"

#include <cstdlib>
#include <filesystem>

namespace dg {
namespace {

namespace fs = std::filesystem;

std::string Home() {
  const char* home = std::getenv("HOME");
  // A std::string must not be built from a null pointer, so an unset HOME becomes empty.
  return home ? home : "";
}

// $<variable>/<appFolder>, else ~/<underHome>/<appFolder>; empty with neither.
std::string XdgFolder(const char* variable, const char* underHome, const std::string& appFolder) {
  // Relative XDG paths are to be ignored, as the base-directory rules say.
  const char* xdg = std::getenv(variable);
  if (xdg && *xdg && fs::path(xdg).is_absolute()) return (fs::path(xdg) / appFolder).string();
  const std::string home = Home();
  if (!home.empty()) return (fs::path(home) / underHome / appFolder).string();
  return {};
}

}  // namespace

std::string UserDataFolder(const std::string& configured, const std::string& appFolder) {
  std::string home = Home();  // not const: returned, it moves
  if (!configured.empty()) {
    if (!home.empty() && configured == "~") return home;
    // With HOME at /home/me, "~/saves" gives /home/me/saves. The slash is cut off too, because
    // joining an absolute path would discard the home folder.
    if (!home.empty() && configured.rfind("~/", 0) == 0) return (fs::path(home) / configured.substr(2)).string();
    return configured;
  }
  const std::string folder = XdgFolder("XDG_DATA_HOME", ".local/share", appFolder);
  return folder.empty() ? appFolder + "-data" : folder;
}

std::string UserConfigFolder(const std::string& appFolder) {
  // An empty result is passed on, so the caller must check for it before building a path.
  return XdgFolder("XDG_CONFIG_HOME", ".config", appFolder);
}

std::string UserStateFolder(const std::string& appFolder) {
  const std::string folder = XdgFolder("XDG_STATE_HOME", ".local/state", appFolder);
  return folder.empty() ? appFolder + "-state" : folder;
}

}  // namespace dg
