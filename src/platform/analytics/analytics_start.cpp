/*
 * Writes the shared warnings for a repeated start, an empty key and an early event; it keeps no
 * state and stops nothing, so callers pass in whether they had started.
 */
#include "platform/analytics/analytics_start.h"

#include "platform/log/log.h"

#include <string>

namespace dg::analytics_detail {

void CheckStart(bool alreadyStarted, std::string_view appKey, std::string_view channel) {
  if (alreadyStarted) log::Warning("analytics: started again; channel is now \"" + std::string(channel) + "\"");
  if (appKey.empty()) log::Warning("analytics: started with an empty app key");
}

void WarnEventBeforeStart(std::string_view name) {
  log::Warning("analytics: event \"" + std::string(name) + "\" sent before Start; recorded without a channel");
}

}  // namespace dg::analytics_detail
