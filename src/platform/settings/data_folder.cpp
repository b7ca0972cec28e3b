#include "platform/settings/settings.h"

#include <cstdlib>
#include <filesystem>

namespace dg {

std::string Settings::DataFolder() const {
  namespace fs = std::filesystem;
  const char* home = std::getenv("HOME");
  const bool hasHome = home && *home;
  if (!data.folder.empty()) {
    if (hasHome && data.folder == "~") return home;
    if (hasHome && data.folder.rfind("~/", 0) == 0) return (fs::path(home) / data.folder.substr(2)).string();
    return data.folder;
  }
  // Relative XDG paths are to be ignored, as the base-directory rules say.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg && fs::path(xdg).is_absolute()) return (fs::path(xdg) / "diamondgrove").string();
  if (hasHome) return (fs::path(home) / ".local" / "share" / "diamondgrove").string();
  return "diamondgrove-data";
}

}  // namespace dg
