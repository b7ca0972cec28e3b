/*
 * Creates a uniquely named folder on construction and deletes it on destruction; a failed creation
 * leaves an empty path and nothing to delete.
 */
#include "support/temp_data_folder.h"

#include <filesystem>

#include <stdlib.h>

namespace dg::testing {

TempDataFolder::TempDataFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "dg-game-XXXXXX").string();
  path_ = mkdtemp(pattern.data()) ? pattern : std::string();
}

TempDataFolder::~TempDataFolder() {
  std::error_code ec;
  if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

}  // namespace dg::testing
