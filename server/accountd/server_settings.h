#pragma once
// The account server's settings file (TOML), read by the settings reader the game uses
// (platform/drivers/settings/settings_file.h): a key the server does not know is logged as a
// warning naming it, the file and the line, and a bad value fails the load naming the file,
// the line, the key and what was expected. Relative paths are read from the settings
// file's own folder, so a profile folder can be moved as a whole.
#include "platform/log/log.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dg::accountd {

struct ServerSettings {
  int port = 0;          // "port": 0 picks any free port (tests)
  std::string certPath;  // "cert": PEM certificate chain
  // "key": PEM private key; absent: the credential "tls-key" (systemd's
  // $CREDENTIALS_DIRECTORY), for a key that no settings file should hold.
  std::string keyPath;
  std::string databasePath;  // "database": the SQLite file, or a postgresql:// URL
  std::string appKey;        // "app_key": the app key the server knows
  // "secret": that app's signing secret; or "secret_file" (a file holding it), the
  // environment's DG_ACCOUNTD_SECRET, or the credential "accountd-secret", in that order.
  std::string secret;
  // During a rotation, the app's previous key and secret are accepted too:
  // "previous_secret" (or "previous_secret_file"), with "previous_app_key" when the key
  // changes as well. Empty: no rotation under way.
  std::string previousAppKey;
  std::string previousSecret;
  int64_t timestampWindowSeconds = 300;  // "timestamp_window_seconds"
  // "log_file": the log file, which keeps every line; it rotates by size. Absent or empty:
  // accountd.log beside the settings file. "-": no file, every line on standard output
  // (containers, whose runtime keeps the output).
  std::string logFile;
  // "log_max_bytes", "log_kept_files": the size at which the log file rotates, and how many
  // older files are kept.
  log::FileRotation logRotation;
  std::string logLevel = "warning";  // "log_level": the terminal's lowest level
  // "log_format": "text" (the default) or "json", one object a line, for log collectors.
  bool jsonLog = false;
  // "switch_poll_milliseconds": how long an instance trusts the switches it read before it
  // looks for an operator's change again; absent: the engine's default (see account_store.h).
  int64_t switchPollMillis = -1;
  std::vector<std::string> corsOrigins;  // "cors_origins": the game pages' origins (cors.h)

  // The HTTPS front. A slow or idle client may hold one connection, never a worker.
  std::string address = "127.0.0.1";  // "address": the one address the server listens on
  // "io_threads": threads serving connections (TLS, HTTP). Absent or 0: one per core this
  // process may run on; LoadServerSettings writes the count here.
  int ioThreads = 0;
  // "store_threads": threads running requests against the database, beside the io threads,
  // so a request waiting on the database never holds up a handshake. Absent or 0: the
  // default (kStoreThreadsPerCore a core), written here by LoadServerSettings.
  int storeThreads = 0;
  int64_t requestDeadlineMs = 5000;    // "request_deadline_ms": the whole TLS handshake, the whole
                                       // request (header and body), an answer's write, and
                                       // a kept-alive connection's wait for its next request
  int maxConnectionsPerAddress = 128;  // "max_connections_per_address": more are closed at once
  int registerBurst = 10;              // "register_burst": registrations one address may make at once
  double registerPerMinute = 10;       // "register_per_minute": how fast that allowance comes back
  // A kept-alive connection is closed after this many requests ("keep_alive_requests") or
  // once it is this old ("keep_alive_seconds"), so clients spread back over instances
  // after one restarts. 0: no limit.
  int64_t keepAliveRequests = 0;
  int64_t keepAliveSeconds = 0;
  // "tls_ticket_key_file": 80 bytes every instance behind one balancer shares, so a
  // session resumes on any of them. Absent: each instance makes its own key.
  std::string ticketKeyPath;

  // The database pool (PostgreSQL). "database_pool_max": connections at most; absent or 0:
  // one a store thread. "database_idle_seconds": an idle connection is closed after that
  // long (0: kept). "database_prepared_statements": false for a pooler in transaction
  // mode (PgBouncer), which cannot keep a statement prepared on one server connection.
  int databasePoolMax = 0;
  int64_t databaseIdleSeconds = 300;
  bool preparedStatements = true;

  // Behind a balancer. "trusted_proxies": the balancers' addresses; a connection from one
  // must begin with a PROXY protocol header (version 1 or 2), and the client it names is the
  // one every limit and log line counts. Empty: every connection is a client's own.
  std::vector<std::string> trustedProxies;
  // "metrics_from": addresses besides 127.0.0.1 and ::1 that may read GET /metrics.
  std::vector<std::string> metricsFrom;
  // "drain_grace_ms": on SIGTERM, how long GET /readyz fails while everything is still
  // served, so the balancer sends no new connections before the instance stops accepting.
  int64_t drainGraceMs = 0;
};

// Store threads a core when "store_threads" is absent: four. A PostgreSQL request mostly
// waits for its round trip to the database, so the core serves other requests meanwhile
// (two a core gave about 60 % of four's logins on one core, eight no more). An SQLite
// request waits for the file's one writer, and the more requests wait together, the more
// of them the writer commits as one (sixteen threads on four cores gave about a fifth
// more logins than four); a waiting thread sleeps and costs no core.
constexpr int kStoreThreadsPerCore = 4;

// The thread counts `settings` asks for, its zeros (the defaults) counted out.
int IoThreadsOf(const ServerSettings& settings);
int StoreThreadsOf(const ServerSettings& settings);

// The cores this process may run on (its affinity, as taskset sets it).
int CoresAvailableToProcess();

// `text` as an IP address in its usual spelling (an IPv4-mapped IPv6 address as IPv4);
// nullopt when it is none.
std::optional<std::string> CanonicalAddress(const std::string& text);

// Reads and checks the file; on failure nullopt and `error` names the file, the key and
// what was expected (every fault, one a line).
std::optional<ServerSettings> LoadServerSettings(const std::string& path, std::string* error);

}  // namespace dg::accountd
