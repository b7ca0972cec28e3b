#pragma once
// Analytics for tests: keeps every call in memory.
#include "platform/analytics/analytics.h"

#include <vector>

namespace dg {

struct RecordedAnalyticsEvent {
  std::string name;
  AnalyticsProperties properties;
  std::string channel;  // empty for an event sent before Start
  bool beforeStart = false;
};

class RecordingAnalytics final : public Analytics {
 public:
  void Start(std::string_view appKey, std::string_view channel) override;
  void SetLogEnabled(bool enabled) override { logEnabled_ = enabled; }
  void Event(std::string_view name) override { Event(name, {}); }
  void Event(std::string_view name, const AnalyticsProperties& properties) override;

  bool started() const { return startCount_ > 0; }
  int startCount() const { return startCount_; }
  const std::string& appKey() const { return appKey_; }
  const std::string& channel() const { return channel_; }
  bool logEnabled() const { return logEnabled_; }
  const std::vector<RecordedAnalyticsEvent>& events() const { return events_; }
  // The event names in the order they were sent.
  std::vector<std::string> names() const;

 private:
  int startCount_ = 0;
  std::string appKey_;
  std::string channel_;
  bool logEnabled_ = false;
  std::vector<RecordedAnalyticsEvent> events_;
};

}  // namespace dg
