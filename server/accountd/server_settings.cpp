/*
 * Turns the settings file into a checked ServerSettings whose paths are resolved and whose thread
 * counts are filled in. LoadServerSettings binds each key to a field or a local, lets the settings
 * reader fill them, then checks what one key alone cannot show: missing keys, secrets that may
 * come from several places, and values that need each other. Secrets are read before the rotation
 * check, since they may come from outside the file. The address and thread-count helpers also
 * serve callers that have no file.
 */
#include "server_settings.h"

#include "account_store.h"
#include "platform/log/log.h"
#include "platform/drivers/settings/settings_file.h"
#include "platform/drivers/settings/settings_text.h"

#include <arpa/inet.h>
#include <sched.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <utility>
#include <vector>

namespace dg::accountd {
namespace {

// Works on the text alone: with the folder /etc/dg, "../certs/a.pem" becomes /etc/certs/a.pem,
// whether or not it exists. An absolute value comes back exactly as written.
std::string Resolve(const std::filesystem::path& folder, const std::string& value) {
  const std::filesystem::path path(value);
  return path.is_absolute() ? value : (folder / path).lexically_normal().string();
}

// A list of IP addresses, each kept in its usual spelling so that it compares with a peer's.
SettingKey AddressListKey(const std::string& path, std::vector<std::string>& out, const std::string& what) {
  // The returned key holds a reference to `out`, so it must not outlive that list. An empty string
  // returned from the check means the value was accepted.
  return {path, [path, &out, what](const SettingValue& v) -> std::string {
            if (v.found != "an array") return path + " must be a list of IP addresses (" + what + "), found " + v.found;
            std::vector<std::string> addresses;
            for (const SettingValue& item : v.items) {
              const auto address = item.kind == SettingValue::Kind::Text ? CanonicalAddress(item.text) : std::nullopt;
              if (!address) {
                return path + " must be a list of IP addresses (" + what + "), found " +
                       (item.kind == SettingValue::Kind::Text ? "\"" + item.text + "\"" : item.found);
              }
              addresses.push_back(*address);
            }
            // Assigned only once every item has passed, so a bad entry leaves the list as it was.
            out = std::move(addresses);
            return {};
          }};
}

// Where a secret may come from besides the settings' KEY: the file KEY_file names, the
// environment variable, or the named systemd credential.
struct SecretSources {
  // Also the name used in error messages, with "_file" added for the file variant.
  std::string key;
  const char* environment;
  const char* credential;
};

// The secret from the first place that has it. False with `why` when a required one is
// nowhere, when both KEY and KEY_file are given, or when a file cannot be read; a secret
// read from a file loses its final line break.
bool ReadSecret(const SecretSources& from, bool inlineGiven, const std::string& fileGiven,
                const std::filesystem::path& folder, bool required, std::string& out, std::string& why) {
  if (inlineGiven && !fileGiven.empty()) {
    why = "give one of " + from.key + " and " + from.key + "_file";
    return false;
  }
  if (inlineGiven) return true;  // `out` holds it already
  // Used for both KEY_file and the credential. A file that is empty once its line breaks are gone
  // is a failure even for a secret that is not required, because naming or supplying the file
  // shows that one was meant.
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
  if (!fileGiven.empty()) return fromFile(Resolve(folder, fileGiven));
  // A variable that is set but empty counts as absent, and the search goes on to the credential.
  if (const char* value = std::getenv(from.environment); value != nullptr && *value) {
    out = value;
    return true;
  }
  if (const char* directory = std::getenv("CREDENTIALS_DIRECTORY"); directory != nullptr && *directory) {
    const std::string path = std::string(directory) + "/" + from.credential;
    // A missing credential file is no fault in itself: the search just ends, and `required`
    // decides. A file that exists but cannot be read does fail.
    if (std::filesystem::exists(path)) return fromFile(path);
  }
  if (required) {
    why = from.key + " is missing (a string; or " + from.key + "_file, $" + from.environment + ", the credential " +
          from.credential + ")";
  }
  // An optional secret found nowhere is a success that leaves `out` untouched.
  return !required;
}

}  // namespace

std::optional<std::string> CanonicalAddress(const std::string& text) {
  unsigned char bytes[16];
  char out[INET6_ADDRSTRLEN] = {};
  if (inet_pton(AF_INET, text.c_str(), bytes) == 1) return std::string(inet_ntop(AF_INET, bytes, out, sizeof(out)));
  if (inet_pton(AF_INET6, text.c_str(), bytes) != 1) return std::nullopt;
  // An IPv4 client of an IPv6 socket is that IPv4 address.
  static const unsigned char kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
  // The last 4 of the 16 bytes are the IPv4 address.
  if (std::equal(kMapped, kMapped + 12, bytes)) return std::string(inet_ntop(AF_INET, bytes + 12, out, sizeof(out)));
  return std::string(inet_ntop(AF_INET6, bytes, out, sizeof(out)));
}

int CoresAvailableToProcess() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
  // Reached when the affinity cannot be read. hardware_concurrency may return 0 for "unknown", and
  // the max turns that into one core, so the thread counts derived from this are at least 1.
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

int IoThreadsOf(const ServerSettings& settings) {
  // The default is capped at 1024, the same limit the "io_threads" key has.
  return settings.ioThreads > 0 ? settings.ioThreads : std::min(1024, CoresAvailableToProcess());
}

int StoreThreadsOf(const ServerSettings& settings) {
  if (settings.storeThreads > 0) return settings.storeThreads;
  // With four threads a core, 8 cores give 32 threads, and the cap takes effect above 256 cores.
  return std::min(1024, kStoreThreadsPerCore * CoresAvailableToProcess());
}

std::optional<ServerSettings> LoadServerSettings(const std::string& path, std::string* error) {
  ServerSettings settings;
  // These keys have no field of their own: the file names are only needed while the secrets are
  // read, and the format ends up as the jsonLog flag.
  std::string secretFile, previousSecretFile, logFormat = "text";
  // Every key the server reads, bound to where it goes. Add a key here, in
  // server_settings.h, in packaging/accountd.example.toml and in the manual page.
  const std::vector<SettingKey> keys = {
      IntegerKey("port", settings.port, 0, 65535),
      TextKey("cert", settings.certPath, NotEmpty()),
      TextKey("key", settings.keyPath, NotEmpty()),
      TextKey("database", settings.databasePath, NotEmpty()),
      TextKey("app_key", settings.appKey, NotEmpty()),
      TextKey("secret", settings.secret, NotEmpty()),
      TextKey("secret_file", secretFile, NotEmpty()),
      TextKey("previous_app_key", settings.previousAppKey),
      TextKey("previous_secret", settings.previousSecret, NotEmpty()),
      TextKey("previous_secret_file", previousSecretFile, NotEmpty()),
      IntegerKey("timestamp_window_seconds", settings.timestampWindowSeconds, 0, int64_t{1} << 40),
      TextKey("log_file", settings.logFile),
      TextKey("log_format", logFormat, OneOf({"text", "json"})),
      IntegerKey("log_max_bytes", settings.logRotation.maxBytes, 4096, int64_t{1} << 40),
      IntegerKey("log_kept_files", settings.logRotation.keptFiles, 0, 100),
      TextKey("log_level", settings.logLevel, OneOf({"debug", "info", "warning", "error"})),
      IntegerKey("switch_poll_milliseconds", settings.switchPollMillis, 0, 60000),
      TextListKey("cors_origins", settings.corsOrigins),
      AddressListKey("trusted_proxies", settings.trustedProxies, "the balancers in front"),
      AddressListKey("metrics_from", settings.metricsFrom, "besides loopback, who may read /metrics"),
      TextKey("tls_ticket_key_file", settings.ticketKeyPath),
      TextKey("address", settings.address, NotEmpty()),
      IntegerKey("io_threads", settings.ioThreads, 0, 1024),
      IntegerKey("store_threads", settings.storeThreads, 0, 1024),
      IntegerKey("request_deadline_ms", settings.requestDeadlineMs, 1, 3600000),
      IntegerKey("max_connections_per_address", settings.maxConnectionsPerAddress, 1, 1000000),
      IntegerKey("drain_grace_ms", settings.drainGraceMs, 0, 3600000),
      IntegerKey("register_burst", settings.registerBurst, 1, 1000000000),
      RealKey("register_per_minute", settings.registerPerMinute, 0.001, 1e9),
      IntegerKey("keep_alive_requests", settings.keepAliveRequests, 0, 1000000000),
      IntegerKey("keep_alive_seconds", settings.keepAliveSeconds, 0, 31536000),
      IntegerKey("database_pool_max", settings.databasePoolMax, 0, 10000),
      IntegerKey("database_idle_seconds", settings.databaseIdleSeconds, 0, 31536000),
      FlagKey("database_prepared_statements", settings.preparedStatements),
  };
  // Names the keys the file contains, which the fields cannot show: a port of 0 may have been
  // written or be the default.
  std::vector<std::string> present;
  if (!LoadSettingsFile(path, keys, error, &present)) return std::nullopt;
  // Gives faults found after the reader is done the file's name as a prefix. `error` may be null,
  // and then only the nullopt tells of the failure.
  auto fail = [&](const std::string& why) -> std::optional<ServerSettings> {
    if (error != nullptr) *error = "settings file " + path + ": " + why;
    return std::nullopt;
  };
  auto has = [&](const char* key) { return std::find(present.begin(), present.end(), key) != present.end(); };
  if (!has("port")) return fail("port is missing (an integer from 0 to 65535)");
  for (const char* key : {"cert", "database", "app_key"}) {
    if (!has(key)) return fail(std::string(key) + " is missing (a string)");
  }
  // For a bare file name the folder is empty, so relative paths stay relative to the working
  // directory.
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  std::string why;
  // The current secret is required and the previous one is not. The || stops at the first failure,
  // so `why` still describes that one when it is reported.
  if (!ReadSecret({"secret", "DG_ACCOUNTD_SECRET", "accountd-secret"}, has("secret"), secretFile, folder, true,
                  settings.secret, why) ||
      !ReadSecret({"previous_secret", "DG_ACCOUNTD_PREVIOUS_SECRET", "accountd-previous-secret"},
                  has("previous_secret"), previousSecretFile, folder, false, settings.previousSecret, why)) {
    return fail(why);
  }
  // Must come after ReadSecret, because the previous secret may come from a file, the environment
  // or a credential. The reverse is allowed: a previous secret without a previous key means that
  // only the secret changed.
  if (!settings.previousAppKey.empty() && settings.previousSecret.empty()) {
    return fail("previous_app_key needs its previous_secret");
  }
  // The TLS key may come as a systemd credential instead of a path in the settings.
  const char* credentials = std::getenv("CREDENTIALS_DIRECTORY");
  if (!has("key")) {
    if (credentials == nullptr || *credentials == '\0') {
      return fail("key is missing (a string; or the credential tls-key)");
    }
    // Only the path is formed here; whether the file exists is not checked at this point.
    settings.keyPath = std::string(credentials) + "/tls-key";
  } else {
    settings.keyPath = Resolve(folder, settings.keyPath);
  }
  settings.certPath = Resolve(folder, settings.certPath);
  // A PostgreSQL URL is no file: it is used as written.
  if (!IsPostgresUrl(settings.databasePath)) settings.databasePath = Resolve(folder, settings.databasePath);
  // "-": no file, every line on standard output.
  if (settings.logFile != "-") {
    // The default name goes through Resolve too, which is what puts it beside the settings file.
    settings.logFile = Resolve(folder, settings.logFile.empty() ? "accountd.log" : settings.logFile);
  }
  settings.jsonLog = logFormat == "json";
  // An empty path has to stay empty, since it means that no key file is shared; resolving it would
  // yield the settings folder instead.
  if (!settings.ticketKeyPath.empty()) settings.ticketKeyPath = Resolve(folder, settings.ticketKeyPath);
  // The counts are written back, so whoever reads the loaded settings finds real thread numbers
  // and never the 0 that stands for the default.
  settings.ioThreads = IoThreadsOf(settings);
  settings.storeThreads = StoreThreadsOf(settings);
  return settings;
}

}  // namespace dg::accountd
