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
  std::string databasePath;              // "database": the SQLite file
  std::string appKey;                    // "app_key": the one app key the server knows
  std::string secret;                    // "secret": that app's signing secret
  int64_t timestampWindowSeconds = 300;  // "timestamp_window_seconds"
  std::string logFile;                   // "log_file": also log here (optional)
  std::vector<std::string> corsOrigins;  // "cors_origins": the game pages' origins (cors.h)
};

// Reads and checks the file; on failure nullopt and `error` names the file, the key and
// what was expected.
std::optional<ServerSettings> LoadServerSettings(const std::string& path, std::string* error);

}  // namespace dg::accountd
