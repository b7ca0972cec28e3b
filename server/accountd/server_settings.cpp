#include "server_settings.h"

#include "account_store.h"
#include "platform/log/log.h"
#include "platform/settings/settings_text.h"

#include <toml++/toml.h>

#include <arpa/inet.h>
#include <sched.h>

#include <algorithm>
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

}  // namespace

std::optional<std::string> CanonicalAddress(const std::string& text) {
  unsigned char bytes[16];
  char out[INET6_ADDRSTRLEN] = {};
  if (inet_pton(AF_INET, text.c_str(), bytes) == 1) return std::string(inet_ntop(AF_INET, bytes, out, sizeof(out)));
  if (inet_pton(AF_INET6, text.c_str(), bytes) != 1) return std::nullopt;
  // An IPv4 client of an IPv6 socket is that IPv4 address.
  static const unsigned char kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
  if (std::equal(kMapped, kMapped + 12, bytes)) return std::string(inet_ntop(AF_INET, bytes + 12, out, sizeof(out)));
  return std::string(inet_ntop(AF_INET6, bytes, out, sizeof(out)));
}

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
  const std::pair<const char*, std::string*> paths[] = {
      {"cert", &settings.certPath}, {"key", &settings.keyPath}, {"database", &settings.databasePath}};
  for (const auto& [key, out] : paths) {
    if (!text(key, true, true, *out)) return fail("key '" + std::string(key) + "' must be a non-empty text (a path)");
  }
  // A PostgreSQL URL is no file: it is used as written.
  if (const auto database = table["database"].value<std::string>(); database && IsPostgresUrl(*database)) {
    settings.databasePath = *database;
  }
  if (!text("app_key", true, false, settings.appKey)) return fail("key 'app_key' must be a non-empty text");
  if (!text("secret", true, false, settings.secret)) return fail("key 'secret' must be a non-empty text");
  if (!text("log_file", false, true, settings.logFile)) return fail("key 'log_file' must be a text (a path)");
  if (settings.logFile.empty()) settings.logFile = Resolve(folder, "accountd.log");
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
  // Lists of IP addresses, each kept in its usual spelling so it compares with a peer's.
  auto addresses = [&](const char* key, std::vector<std::string>& out) {
    const toml::node* node = table.get(key);
    if (node == nullptr) return true;
    const toml::array* list = node->as_array();
    if (list == nullptr) return false;
    for (const toml::node& item : *list) {
      const auto value = item.value<std::string>();
      const auto address = value ? CanonicalAddress(*value) : std::nullopt;
      if (!address) return false;
      out.push_back(*address);
    }
    return true;
  };
  if (!addresses("trusted_proxies", settings.trustedProxies)) {
    return fail("key 'trusted_proxies' must be a list of IP addresses (the balancers in front)");
  }
  if (!addresses("metrics_from", settings.metricsFrom)) {
    return fail("key 'metrics_from' must be a list of IP addresses (besides loopback, who may read /metrics)");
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
  if (!integer("drain_grace_ms", 0, 3600000, settings.drainGraceMs)) {
    return fail("key 'drain_grace_ms' must be an integer from 0 to 3600000");
  }
  if (!integer("register_burst", 1, 1000000000, settings.registerBurst)) {
    return fail("key 'register_burst' must be an integer from 1 to 1000000000");
  }
  if (const toml::node* node = table.get("register_per_minute")) {
    const auto rate = node->value<double>();
    if (!rate || !(*rate > 0) || *rate > 1e9) return fail("key 'register_per_minute' must be a positive number");
    settings.registerPerMinute = *rate;
  }
  return settings;
}

}  // namespace dg::accountd
