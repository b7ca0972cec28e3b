#include "platform/drivers/settings/settings_search.h"

#include <filesystem>

#include "platform/drivers/settings/data_folder.h"

namespace dg {

SettingsSearch FindSettingsFile(const std::string& commandLine, const std::string& appFolder,
                                const std::string& fileName, const std::string& systemConfigDir) {
  namespace fs = std::filesystem;
  SettingsSearch search;
  if (!commandLine.empty()) {
    search.chosen = commandLine;
    search.candidates.push_back(commandLine);
    return search;
  }
  if (const std::string user = UserConfigFolder(appFolder); !user.empty()) {
    search.candidates.push_back((fs::path(user) / fileName).string());
  }
  if (!systemConfigDir.empty()) {
    search.candidates.push_back((fs::path(systemConfigDir) / appFolder / fileName).string());
  }
  for (const std::string& candidate : search.candidates) {
    std::error_code ec;
    // A file that exists but cannot be read is chosen: reading it says why, rather than
    // the next place quietly standing in for it.
    if (fs::exists(candidate, ec)) {
      search.chosen = candidate;
      break;
    }
  }
  return search;
}

}  // namespace dg
