#pragma once
// The rules both analytics implementations share, so the fake behaves like the real one.
#include <string_view>

namespace dg::analytics_detail {

// Logs what a call to Start needs said: a repeated start (a warning), an empty key (once,
// at info level); the key itself is never written to the log.
void CheckStart(bool alreadyStarted, std::string_view appKey, std::string_view channel);
// Logs the warning for an event sent before Start.
void WarnEventBeforeStart(std::string_view name);

}  // namespace dg::analytics_detail
