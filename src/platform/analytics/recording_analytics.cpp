/*
 * Keeps analytics calls in memory for later inspection. Start's counter doubles as the started
 * flag, and Event stamps each record with the channel of the latest Start.
 */
#include "platform/analytics/recording_analytics.h"

#include "platform/analytics/analytics_start.h"

namespace dg {

void RecordingAnalytics::Start(std::string_view appKey, std::string_view channel) {
  // Runs before the counter moves, so started() still tells whether an earlier Start happened.
  analytics_detail::CheckStart(started(), appKey, channel);
  ++startCount_;
  appKey_ = appKey;
  channel_ = channel;
}

void RecordingAnalytics::Event(std::string_view name, const AnalyticsProperties& properties) {
  if (!started()) analytics_detail::WarnEventBeforeStart(name);
  events_.push_back(RecordedAnalyticsEvent{std::string(name), properties, channel_, !started()});
}

std::vector<std::string> RecordingAnalytics::names() const {
  std::vector<std::string> out;
  out.reserve(events_.size());
  for (const auto& e : events_) out.push_back(e.name);
  return out;
}

}  // namespace dg
