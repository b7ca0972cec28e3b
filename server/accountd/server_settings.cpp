#include "server_settings.h"

#include "account_store.h"
#include "platform/log/log.h"
#include "platform/settings/settings_text.h"

#include <toml++/toml.h>

#include <filesystem>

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
  return settings;
}

}  // namespace dg::accountd
