#pragma once
// Where a program keeps its per-install files on this platform.
#include <string>

namespace dg {

// `configured` when set (a leading "~/" is the home folder), else
// $XDG_DATA_HOME/<appFolder>, else ~/.local/share/<appFolder> (and ./<appFolder>-data
// when there is no home at all).
std::string UserDataFolder(const std::string& configured, const std::string& appFolder);

}  // namespace dg
