#pragma once
// Fresh folders under the system temp folder, for tests that write files. Header-only, so
// every test program can use it, with or without the game fixture.
//
//   TempFolder folder("dg-store");          // removed with everything in it at the end
//   KeyValueStore::Open(folder.path());
//   std::ofstream(folder.Child("settings.toml")) << text;
//
// The name is unique (mkdtemp), so programs and worktrees running side by side never
// share a folder.
#include <filesystem>
#include <string>

#include <stdlib.h>

namespace dg::testing {

// A new empty folder PREFIX-XXXXXX under the temp folder; "" when none could be made.
// Removing it is the caller's business.
inline std::string MakeFreshFolder(const std::string& prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  return mkdtemp(pattern.data()) ? pattern : std::string();
}

class TempFolder {
 public:
  explicit TempFolder(const std::string& prefix = "dg-test") : path_(MakeFreshFolder(prefix)) {}
  ~TempFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string Child(const std::string& name) const { return (std::filesystem::path(path_) / name).string(); }

 private:
  std::string path_;
};

// Copies the game's save in folder `from` (the file and its write-ahead log, as they are on
// disk at this moment) into folder `to`, made if missing: what a game started now would
// find. The game that has the save open keeps it locked, so this is how a test reads what
// it has stored while it plays on. Call it between store calls.
inline void CopySave(const std::string& from, const std::string& to) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(to, ec);
  for (const char* name : {"player.db", "player.db-wal"}) {
    fs::remove(fs::path(to) / name, ec);
    if (fs::exists(fs::path(from) / name, ec)) fs::copy_file(fs::path(from) / name, fs::path(to) / name, ec);
  }
}

}  // namespace dg::testing
