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

  // The HTTPS front. A slow or idle client may hold one connection, never a worker.
  std::string address = "127.0.0.1";   // "address": the one address the server listens on
  // "io_threads": threads serving connections. Absent or 0: the engine's default, which
  // LoadServerSettings writes here: one per core for SQLite (0, counted by the front),
  // kPostgresIoThreadsPerCore per core for PostgreSQL.
  int ioThreads = 0;
  int64_t requestDeadlineMs = 5000;    // "request_deadline_ms": the whole TLS handshake, the whole
                                       // request (header and body), an answer's write, and
                                       // a kept-alive connection's wait for its next request
  int maxConnectionsPerAddress = 128;  // "max_connections_per_address": more are closed at once
  int registerBurst = 10;              // "register_burst": registrations one address may make at once
  double registerPerMinute = 10;       // "register_per_minute": how fast that allowance comes back
};

// A PostgreSQL login waits for the database on its io thread, while an SQLite one works on
// it: with four threads a core, a core has other logins to serve while one waits.
constexpr int kPostgresIoThreadsPerCore = 4;

// The cores this process may run on (its affinity, as taskset sets it).
int CoresAvailableToProcess();

// Reads and checks the file; on failure nullopt and `error` names the file, the key and
// what was expected.
std::optional<ServerSettings> LoadServerSettings(const std::string& path, std::string* error);

}  // namespace dg::accountd
