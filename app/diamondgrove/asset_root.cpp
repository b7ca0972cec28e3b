/*
 * Locates the running executable and the assets installed relative to it, reporting file system
 * trouble through the returned path instead of an exception.
 */
#include "diamondgrove/asset_root.h"

namespace dg {

std::string InstalledAssetsRoot(const std::filesystem::path& executable) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path root = (executable.parent_path() / DG_INSTALLED_ASSETS).lexically_normal();
  // A failed check counts as no folder, because ec takes the error.
  if (!fs::is_directory(root / "Scenes", ec)) return "";
  fs::path absolute = fs::absolute(root, ec);
  return (ec ? root : absolute).string();
}

std::filesystem::path ExecutablePath(const char* argv0) {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec && !self.empty()) return self;
  return argv0 ? std::filesystem::path(argv0) : std::filesystem::path();
}

}  // namespace dg
