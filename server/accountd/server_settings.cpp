#include "server_settings.h"

#include "account_store.h"
#include "platform/log/log.h"
#include "platform/settings/settings_file.h"

#include <sched.h>

#include <algorithm>
#include <filesystem>
#include <thread>
#include <utility>
#include <vector>

namespace dg::accountd {
namespace {

std::string Resolve(const std::filesystem::path& folder, const std::string& value) {
  const std::filesystem::path path(value);
  return path.is_absolute() ? value : (folder / path).lexically_normal().string();
}

}  // namespace

int CoresAvailableToProcess() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

int IoThreadsOf(const ServerSettings& settings) {
  return settings.ioThreads > 0 ? settings.ioThreads : std::min(1024, CoresAvailableToProcess());
}

int StoreThreadsOf(const ServerSettings& settings) {
  if (settings.storeThreads > 0) return settings.storeThreads;
  return std::min(1024, kStoreThreadsPerCore * CoresAvailableToProcess());
}

std::optional<ServerSettings> LoadServerSettings(const std::string& path, std::string* error) {
  ServerSettings settings;
  // Every key the server reads, bound to where it goes. Add a key here, in
  // server_settings.h, in packaging/accountd.example.toml and in the manual page.
  const std::vector<SettingKey> keys = {
      IntegerKey("port", settings.port, 0, 65535),
      TextKey("cert", settings.certPath, NotEmpty()),
      TextKey("key", settings.keyPath, NotEmpty()),
      TextKey("database", settings.databasePath, NotEmpty()),
      TextKey("app_key", settings.appKey, NotEmpty()),
      TextKey("secret", settings.secret, NotEmpty()),
      IntegerKey("timestamp_window_seconds", settings.timestampWindowSeconds, 0, int64_t{1} << 40),
      TextKey("log_file", settings.logFile),
      IntegerKey("log_max_bytes", settings.logRotation.maxBytes, 4096, int64_t{1} << 40),
      IntegerKey("log_kept_files", settings.logRotation.keptFiles, 0, 100),
      TextKey("log_level", settings.logLevel, OneOf({"debug", "info", "warning", "error"})),
      IntegerKey("switch_poll_milliseconds", settings.switchPollMillis, 0, 60000),
      TextListKey("cors_origins", settings.corsOrigins),
      TextKey("address", settings.address, NotEmpty()),
      IntegerKey("io_threads", settings.ioThreads, 0, 1024),
      IntegerKey("store_threads", settings.storeThreads, 0, 1024),
      IntegerKey("request_deadline_ms", settings.requestDeadlineMs, 1, 3600000),
      IntegerKey("max_connections_per_address", settings.maxConnectionsPerAddress, 1, 1000000),
      IntegerKey("register_burst", settings.registerBurst, 1, 1000000000),
      RealKey("register_per_minute", settings.registerPerMinute, 0.001, 1e9),
  };
  std::vector<std::string> present;
  if (!LoadSettingsFile(path, keys, error, &present)) return std::nullopt;
  auto fail = [&](const std::string& why) -> std::optional<ServerSettings> {
    if (error != nullptr) *error = "settings file " + path + ": " + why;
    return std::nullopt;
  };
  auto has = [&](const char* key) { return std::find(present.begin(), present.end(), key) != present.end(); };
  if (!has("port")) return fail("port is missing (an integer from 0 to 65535)");
  for (const char* key : {"cert", "key", "database", "app_key", "secret"}) {
    if (!has(key)) return fail(std::string(key) + " is missing (a string)");
  }
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  settings.certPath = Resolve(folder, settings.certPath);
  settings.keyPath = Resolve(folder, settings.keyPath);
  // A PostgreSQL URL is no file: it is used as written.
  if (!IsPostgresUrl(settings.databasePath)) settings.databasePath = Resolve(folder, settings.databasePath);
  settings.logFile = Resolve(folder, settings.logFile.empty() ? "accountd.log" : settings.logFile);
  settings.ioThreads = IoThreadsOf(settings);
  settings.storeThreads = StoreThreadsOf(settings);
  return settings;
}

}  // namespace dg::accountd
