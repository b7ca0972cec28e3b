#pragma once
// Which settings file a desktop program reads when the command line names none: the
// user's own, else the machine's, else none (the built-in defaults).
#include <string>
#include <vector>

namespace dg {

struct SettingsSearch {
  std::string chosen;                   // the file to read; empty: none was found
  std::vector<std::string> candidates;  // every place looked at, in order (for the log)
};

// `commandLine` when given (it is read even if missing, so that a wrong path is said);
// else <user config folder>/<fileName> ($XDG_CONFIG_HOME/<appFolder>, ~/.config/<appFolder>),
// else <systemConfigDir>/<appFolder>/<fileName> (/etc for an installed program), the first
// that exists.
SettingsSearch FindSettingsFile(const std::string& commandLine, const std::string& appFolder,
                                const std::string& fileName, const std::string& systemConfigDir);

}  // namespace dg
