/*
 * Starts the embedded account server and copies its address and credentials into the settings,
 * then fills the ad ids that are still empty. It has to run before NetworkServices is built from
 * the same settings, as that constructor reads the address and CA bundle.
 */
#include "diamondgrove/own_server.h"

#include <filesystem>

#include "local_profile.h"
#include "platform/log/log.h"

namespace dg {
namespace {

constexpr const char* kHex = "0123456789abcdef";

void FillIfEmpty(std::string& value, const std::string& local) {
  if (value.empty()) value = local;
}

}  // namespace

bool StartOwnServer(Settings& settings, const std::string& dataFolder, accountd::EmbeddedAccountServer& server) {
  std::string error;
  if (!server.Start((std::filesystem::path(dataFolder) / "server").string(), &error)) {
    log::Error("the game's own account server did not start: " + error);
    return false;
  }
  // The account fields are overwritten whatever they held, while the ad fields below keep a value
  // already set.
  settings.account.base_url = server.baseUrl();
  settings.account.ca_bundle = server.caBundle();
  settings.account.app_key = server.appKey();
  settings.account.secret = server.secret();
  Settings::Ads& ads = settings.ads;
  // Arguments are evaluated first, so RandomText runs even when the setting is filled, and its
  // result is then dropped.
  FillIfEmpty(ads.mediation_app_id, accountd::RandomText(kHex, 14));
  FillIfEmpty(ads.mediation_app_key, accountd::RandomText(kHex, 32));
  FillIfEmpty(ads.rewarded_placement, "local-rewarded");
  FillIfEmpty(ads.interstitial_placement, "local-interstitial");
  FillIfEmpty(ads.banner_placement, "local-banner");
  FillIfEmpty(ads.native_placement, "local-native");
  return true;
}

}  // namespace dg
