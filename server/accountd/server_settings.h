#pragma once
// The account server's settings file (TOML). Relative paths are read from the settings
// file's own folder, so a profile folder can be moved as a whole.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dg::accountd {

struct ServerSettings {
  int port = 0;                          // "port": 0 picks any free port (tests)
  std::string certPath;                  // "cert": PEM certificate chain
  std::string keyPath;                   // "key": PEM private key
  std::string databasePath;              // "database": the SQLite file, or a postgresql:// URL
  std::string appKey;                    // "app_key": the one app key the server knows
  std::string secret;                    // "secret": that app's signing secret
  int64_t timestampWindowSeconds = 300;  // "timestamp_window_seconds"
  // "log_file": the log file, which keeps every line; it rotates by size. Absent or empty:
  // accountd.log beside the settings file.
  std::string logFile;
  std::string logLevel = "warning";      // "log_level": the terminal's lowest level
  // "switch_poll_milliseconds": how long an instance trusts the switches it read before it
  // looks for an operator's change again; absent: the engine's default (see account_store.h).
  int64_t switchPollMillis = -1;
  std::vector<std::string> corsOrigins;  // "cors_origins": the game pages' origins (cors.h)
};

// Reads and checks the file; on failure nullopt and `error` names the file, the key and
// what was expected.
std::optional<ServerSettings> LoadServerSettings(const std::string& path, std::string* error);

}  // namespace dg::accountd
