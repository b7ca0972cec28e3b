#pragma once
// Where the program reads its assets. An installed game (cmake --install) keeps them in
// PREFIX/share/diamondgrove/assets beside PREFIX/bin/diamondgrove, so it runs from any
// folder; a build in the checkout has none there and reads the checkout's assets/.
#include <filesystem>
#include <string>

namespace dg {

// The assets folder installed beside `executable` (DG_INSTALLED_ASSETS, relative to the
// executable's folder), when it holds a scene folder; "" otherwise: the World then reads
// the checkout's assets.
std::string InstalledAssetsRoot(const std::filesystem::path& executable);

// The running program's own file: /proc/self/exe, else `argv0` as given.
std::filesystem::path ExecutablePath(const char* argv0);

}  // namespace dg
