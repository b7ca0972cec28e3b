/*
 * Chooses the data folder from the configured value or the environment by text alone, without
 * touching the disk.
 */
#include "platform/settings/data_folder.h"

#include <cstdlib>
#include <filesystem>

namespace dg {

std::string UserDataFolder(const std::string& configured, const std::string& appFolder) {
  namespace fs = std::filesystem;
  const char* home = std::getenv("HOME");
  const bool hasHome = home && *home;
  if (!configured.empty()) {
    // With HOME=/home/u, "~/saves" gives /home/u/saves. Without HOME, a configured "~" or
    // "~/saves" comes back as written, tilde included.
    if (hasHome && configured == "~") return home;
    if (hasHome && configured.rfind("~/", 0) == 0) return (fs::path(home) / configured.substr(2)).string();
    return configured;
  }
  // Relative XDG paths are to be ignored, as the base-directory rules say.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg && fs::path(xdg).is_absolute()) return (fs::path(xdg) / appFolder).string();
  if (hasHome) return (fs::path(home) / ".local" / "share" / appFolder).string();
  return appFolder + "-data";
}

}  // namespace dg
