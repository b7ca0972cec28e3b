#include "platform/analytics/analytics_start.h"

#include "platform/log/log.h"

#include <string>

namespace dg::analytics_detail {

void CheckStart(bool alreadyStarted, std::string_view appKey, std::string_view channel) {
  if (alreadyStarted) log::Warning("analytics: started again; channel is now \"" + std::string(channel) + "\"");
  // A build without an analytics account is a choice, not a fault: said once, for the log.
  if (appKey.empty() && !alreadyStarted) {
    log::Info("analytics: no app key in the settings ([analytics] app_key); events are kept on this device only");
  }
}

void WarnEventBeforeStart(std::string_view name) {
  log::Warning("analytics: event \"" + std::string(name) + "\" sent before Start; recorded without a channel");
}

}  // namespace dg::analytics_detail
