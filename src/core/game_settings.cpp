// The game's settings keys: every key the game knows, its type and its range, in one table.
#include "core/game_settings.h"

#include <cstdlib>
#include <utility>
#include <vector>

#include "core/game_identity.h"
#include "platform/log/log.h"
#include "platform/drivers/settings/data_folder.h"
#include "platform/drivers/settings/settings_file.h"

namespace dg {
namespace {

const Settings* g_installed = nullptr;

// A check that lets the empty text pass ("not set") and holds every other to `check`.
TextCheck EmptyOr(TextCheck check) {
  return [check = std::move(check)](const std::string& value) -> std::string {
    return value.empty() ? std::string() : check(value);
  };
}

std::vector<SettingKey> SimulatedFormatKeys(const std::string& name, Settings::SimulatedFormat& f) {
  const std::string base = "ads.simulated." + name;
  return {RealKey(base + ".fill_rate", f.fill_rate, 0.0, 1.0),
          RealKey(base + ".latency_seconds", f.latency_seconds, 0.0, 600.0)};
}

// Every key the game reads, bound to where it goes in `s`. Add a key here, in
// game_settings.h and in config/example.toml.
std::vector<SettingKey> Keys(Settings& s) {
  std::vector<SettingKey> keys = {
      TextKey("account.base_url", s.account.base_url, EmptyOr(HttpsAddress())),
      TextKey("account.app_key", s.account.app_key),
      TextKey("account.secret", s.account.secret),
      TextKey("account.ca_bundle", s.account.ca_bundle),
      IntegerKey("account.connect_timeout_seconds", s.account.connect_timeout_seconds, 1, 3600),
      IntegerKey("account.request_timeout_seconds", s.account.request_timeout_seconds, 1, 3600),
      IntegerKey("account.max_body_bytes", s.account.max_body_bytes, 1, int64_t{1} << 30),
      TextKey("account.version", s.account.version),
      TextKey("network.reachability_host", s.network.reachability_host),
      IntegerKey("network.ping_timeout_seconds", s.network.ping_timeout_seconds, 1, 600),
      TextKey("ads.mediation_app_id", s.ads.mediation_app_id),
      TextKey("ads.mediation_app_key", s.ads.mediation_app_key),
      TextKey("ads.rewarded_placement", s.ads.rewarded_placement),
      TextKey("ads.interstitial_placement", s.ads.interstitial_placement),
      TextKey("ads.banner_placement", s.ads.banner_placement),
      TextKey("ads.native_placement", s.ads.native_placement),
      TextKey("ads.region", s.ads.region),
      TextKey("ads.custom_data_key", s.ads.custom_data_key),
      TextKey("ads.custom_data_value", s.ads.custom_data_value),
      TextKey("ads.channel", s.ads.channel),
      TextKey("ads.sub_channel", s.ads.sub_channel),
      RealKey("ads.simulated.video_seconds", s.ads.simulated.video_seconds, 0.1, 3600.0),
      FlagKey("ads.simulated.reward_before_close", s.ads.simulated.reward_before_close),
      TextKey("analytics.app_key", s.analytics.app_key),
      TextKey("analytics.channel", s.analytics.channel),
      TextKey("data.folder", s.data.folder),
      TextKey("log.level", s.log.level, OneOf({"debug", "info", "warning", "error"})),
      TextKey("log.file", s.log.file),
      IntegerKey("log.max_bytes", s.log.max_bytes, 4096, int64_t{1} << 40),
      IntegerKey("log.kept_files", s.log.kept_files, 0, 100),
      FlagKey("game.debug", s.game.debug),
  };
  auto add = [&keys](std::vector<SettingKey> more) { keys.insert(keys.end(), more.begin(), more.end()); };
  add(SimulatedFormatKeys("rewarded", s.ads.simulated.rewarded));
  add(SimulatedFormatKeys("interstitial", s.ads.simulated.interstitial));
  add(SimulatedFormatKeys("banner", s.ads.simulated.banner));
  add(SimulatedFormatKeys("native", s.ads.simulated.native));
  return keys;
}

}  // namespace

std::optional<Settings> Settings::Load(const std::string& path, std::string* error) {
  Settings settings;
  if (!LoadSettingsFile(path, Keys(settings), error)) return std::nullopt;
  return settings;
}

std::string Settings::DataFolder() const { return UserDataFolder(data.folder, GameIdentity().dataFolderName); }

void InstallSettings(const Settings* settings) { g_installed = settings; }

const Settings* InstalledSettings() { return g_installed; }

const Settings& GameConfig() {
  if (!g_installed) {
    log::Error("the game's settings are not installed: the program must call InstallSettings before the game runs");
    std::abort();
  }
  return *g_installed;
}

}  // namespace dg
