#include "server_settings.h"

#include "account_store.h"
#include "platform/log/log.h"
#include "platform/settings/settings_text.h"

#include <toml++/toml.h>

#include <sched.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <type_traits>

namespace dg::accountd {
namespace {

std::string Resolve(const std::filesystem::path& folder, const std::string& value) {
  const std::filesystem::path path(value);
  return path.is_absolute() ? value : (folder / path).lexically_normal().string();
}

// The TOML library's integer reading (integers, whole numbers with a fraction, true/false),
// except that a number beyond the 64-bit range is refused before the library converts it
// (which it does without a range check).
std::optional<int64_t> IntegerValue(const toml::node& node) {
  if (const auto* real = node.as_floating_point()) {
    const double v = real->get();
    if (!(v >= -9223372036854775808.0 && v < 9223372036854775808.0)) return std::nullopt;
  }
  return node.value<int64_t>();
}

// A secret from the first place that has it: the settings' KEY, the file KEY_file names,
// the environment variable, or the named systemd credential. False with `why` when none
// has it or a file cannot be read; a secret read from a file loses its final line break.
bool ReadSecret(const toml::table& table, const std::filesystem::path& folder, const std::string& key,
                const char* environment, const char* credential, bool required, std::string& out,
                std::string& why) {
  const toml::node* inline_ = table.get(key);
  const toml::node* file = table.get(key + "_file");
  if (inline_ != nullptr && file != nullptr) {
    why = "give one of keys '" + key + "' and '" + key + "_file'";
    return false;
  }
  auto fromFile = [&](const std::string& path) {
    std::string raw, error;
    if (!settings_text::ReadWhole(path, &raw, &error)) {
      why = "cannot read the secret in " + path + ": " + error;
      return false;
    }
    while (!raw.empty() && (raw.back() == '\n' || raw.back() == '\r')) raw.pop_back();
    out = raw;
    if (out.empty()) why = "the secret in " + path + " is empty";
    return !out.empty();
  };
  if (inline_ != nullptr) {
    const auto value = inline_->value<std::string>();
    if (!value || value->empty()) {
      why = "key '" + key + "' must be a non-empty text";
      return false;
    }
    out = *value;
    return true;
  }
  if (file != nullptr) {
    const auto value = file->value<std::string>();
    if (!value || value->empty()) {
      why = "key '" + key + "_file' must be a non-empty text (a path)";
      return false;
    }
    return fromFile(Resolve(folder, *value));
  }
  if (const char* value = environment != nullptr ? std::getenv(environment) : nullptr; value != nullptr && *value) {
    out = value;
    return true;
  }
  if (const char* directory = std::getenv("CREDENTIALS_DIRECTORY"); directory != nullptr && *directory) {
    const std::string path = std::string(directory) + "/" + credential;
    if (std::filesystem::exists(path)) return fromFile(path);
  }
  if (required) why = "key '" + key + "' is missing (or '" + key + "_file', $" + environment + ", the credential " + credential + ")";
  return !required;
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
  auto fail = [&](const std::string& why) -> std::optional<ServerSettings> {
    if (error != nullptr) *error = "settings " + path + ": " + why;
    return std::nullopt;
  };
  std::string raw, why;
  if (!settings_text::ReadWhole(path, &raw, &why)) return fail("cannot read it: " + why);
  toml::table table;
  try {
    table = toml::parse(raw, path);
  } catch (const toml::parse_error& e) {
    const auto& where = e.source().begin;
    const std::string key = settings_text::KeyAtLine(raw, where.line);
    return fail("line " + std::to_string(where.line) + (key.empty() ? "" : " (key '" + key + "')") + ": " +
                std::string(e.description()));
  }
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  ServerSettings settings;

  auto text = [&](const char* key, bool required, bool isPath, std::string& out) {
    const toml::node* node = table.get(key);
    if (node == nullptr) return !required;
    const auto value = node->value<std::string>();
    if (!value || (required && value->empty())) return false;
    out = isPath && !value->empty() ? Resolve(folder, *value) : *value;
    return true;
  };
  // The TLS key may come as a systemd credential instead of a path in the settings.
  const char* credentials = std::getenv("CREDENTIALS_DIRECTORY");
  if (table.get("key") == nullptr && credentials != nullptr && *credentials != '\0') {
    settings.keyPath = std::string(credentials) + "/tls-key";
  } else if (!text("key", true, true, settings.keyPath)) {
    return fail("key 'key' must be a non-empty text (a path)");
  }
  const std::pair<const char*, std::string*> paths[] = {{"cert", &settings.certPath},
                                                        {"database", &settings.databasePath}};
  for (const auto& [key, out] : paths) {
    if (!text(key, true, true, *out)) return fail("key '" + std::string(key) + "' must be a non-empty text (a path)");
  }
  // A PostgreSQL URL is no file: it is used as written.
  if (const auto database = table["database"].value<std::string>(); database && IsPostgresUrl(*database)) {
    settings.databasePath = *database;
  }
  if (!text("app_key", true, false, settings.appKey)) return fail("key 'app_key' must be a non-empty text");
  if (!ReadSecret(table, folder, "secret", "DG_ACCOUNTD_SECRET", "accountd-secret", true, settings.secret, why)) {
    return fail(why);
  }
  if (!ReadSecret(table, folder, "previous_secret", "DG_ACCOUNTD_PREVIOUS_SECRET", "accountd-previous-secret", false,
                  settings.previousSecret, why)) {
    return fail(why);
  }
  if (!text("previous_app_key", false, false, settings.previousAppKey)) {
    return fail("key 'previous_app_key' must be a text");
  }
  if (!settings.previousAppKey.empty() && settings.previousSecret.empty()) {
    return fail("key 'previous_app_key' needs its 'previous_secret'");
  }
  if (const toml::node* node = table.get("log_file"); node != nullptr && node->value<std::string>() == "-") {
    settings.logFile = "-";
  } else if (!text("log_file", false, true, settings.logFile)) {
    return fail("key 'log_file' must be a text (a path, or \"-\" for standard output)");
  }
  if (settings.logFile.empty()) settings.logFile = Resolve(folder, "accountd.log");
  if (const toml::node* node = table.get("log_format")) {
    const auto format = node->value<std::string>();
    if (format != "text" && format != "json") return fail("key 'log_format' must be \"text\" or \"json\"");
    settings.jsonLog = format == "json";
  }
  if (!text("tls_ticket_key_file", false, true, settings.ticketKeyPath)) {
    return fail("key 'tls_ticket_key_file' must be a text (a path)");
  }
  if (!text("log_level", false, false, settings.logLevel) || !ParseLogLevel(settings.logLevel))
    return fail("key 'log_level' must be \"debug\", \"info\", \"warning\" or \"error\"");

  if (const toml::node* node = table.get("port")) {
    const auto port = IntegerValue(*node);
    if (!port || *port < 0 || *port > 65535) return fail("key 'port' must be an integer from 0 to 65535");
    settings.port = static_cast<int>(*port);
  } else {
    return fail("key 'port' is missing (an integer from 0 to 65535)");
  }
  if (const toml::node* node = table.get("cors_origins")) {
    const toml::array* origins = node->as_array();
    if (origins == nullptr) return fail("key 'cors_origins' must be a list of texts (origins such as \"https://host:port\")");
    for (const toml::node& origin : *origins) {
      const auto value = origin.value<std::string>();
      if (!value || value->empty()) return fail("key 'cors_origins' must hold non-empty texts only");
      settings.corsOrigins.push_back(*value);
    }
  }
  if (const toml::node* node = table.get("timestamp_window_seconds")) {
    const auto window = IntegerValue(*node);
    if (!window || *window < 0) return fail("key 'timestamp_window_seconds' must be a non-negative integer");
    settings.timestampWindowSeconds = *window;
  }
  if (const toml::node* node = table.get("switch_poll_milliseconds")) {
    const auto poll = IntegerValue(*node);
    if (!poll || *poll < 0 || *poll > 60000) {
      return fail("key 'switch_poll_milliseconds' must be an integer from 0 to 60000");
    }
    settings.switchPollMillis = *poll;
  }
  if (!text("address", false, false, settings.address) || settings.address.empty()) {
    return fail("key 'address' must be a non-empty text (an IP address)");
  }
  // The front's optional whole numbers: false when present but not in [least, most].
  auto integer = [&](const char* key, int64_t least, int64_t most, auto& out) {
    const toml::node* node = table.get(key);
    if (node == nullptr) return true;
    const auto value = IntegerValue(*node);
    if (!value || *value < least || *value > most) return false;
    out = static_cast<std::remove_reference_t<decltype(out)>>(*value);
    return true;
  };
  if (!integer("io_threads", 0, 1024, settings.ioThreads))
    return fail("key 'io_threads' must be an integer from 0 to 1024");
  if (!integer("store_threads", 0, 1024, settings.storeThreads))
    return fail("key 'store_threads' must be an integer from 0 to 1024");
  settings.ioThreads = IoThreadsOf(settings);
  settings.storeThreads = StoreThreadsOf(settings);
  if (!integer("request_deadline_ms", 1, 3600000, settings.requestDeadlineMs)) {
    return fail("key 'request_deadline_ms' must be an integer from 1 to 3600000");
  }
  if (!integer("max_connections_per_address", 1, 1000000, settings.maxConnectionsPerAddress)) {
    return fail("key 'max_connections_per_address' must be an integer from 1 to 1000000");
  }
  if (!integer("register_burst", 1, 1000000000, settings.registerBurst)) {
    return fail("key 'register_burst' must be an integer from 1 to 1000000000");
  }
  if (!integer("keep_alive_requests", 0, 1000000000, settings.keepAliveRequests)) {
    return fail("key 'keep_alive_requests' must be an integer from 0 to 1000000000");
  }
  if (!integer("keep_alive_seconds", 0, 31536000, settings.keepAliveSeconds)) {
    return fail("key 'keep_alive_seconds' must be an integer from 0 to 31536000");
  }
  if (!integer("database_pool_max", 0, 10000, settings.databasePoolMax)) {
    return fail("key 'database_pool_max' must be an integer from 0 to 10000");
  }
  if (!integer("database_idle_seconds", 0, 31536000, settings.databaseIdleSeconds)) {
    return fail("key 'database_idle_seconds' must be an integer from 0 to 31536000");
  }
  if (const toml::node* node = table.get("database_prepared_statements")) {
    const auto prepared = node->value<bool>();
    if (!prepared || !node->is_boolean()) return fail("key 'database_prepared_statements' must be true or false");
    settings.preparedStatements = *prepared;
  }
  if (const toml::node* node = table.get("register_per_minute")) {
    const auto rate = node->value<double>();
    if (!rate || !(*rate > 0) || *rate > 1e9) return fail("key 'register_per_minute' must be a positive number");
    settings.registerPerMinute = *rate;
  }
  return settings;
}

}  // namespace dg::accountd
