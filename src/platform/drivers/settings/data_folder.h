#pragma once
// Where a program keeps its files for one user on this platform, after the XDG base
// directory rules: its data (the save), its settings and its state (the log).
#include <string>

namespace dg {

// `configured` when set (a leading "~/" is the home folder), else
// $XDG_DATA_HOME/<appFolder>, else ~/.local/share/<appFolder> (and ./<appFolder>-data
// when there is no home at all).
std::string UserDataFolder(const std::string& configured, const std::string& appFolder);

// $XDG_CONFIG_HOME/<appFolder>, else ~/.config/<appFolder>; empty when there is no home.
std::string UserConfigFolder(const std::string& appFolder);

// $XDG_STATE_HOME/<appFolder>, else ~/.local/state/<appFolder> (and ./<appFolder>-state
// when there is no home at all): what outlives a run but is no data worth a backup, the log.
std::string UserStateFolder(const std::string& appFolder);

}  // namespace dg
