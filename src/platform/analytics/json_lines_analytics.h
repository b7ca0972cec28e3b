#pragma once
// Analytics written to "<data folder>/analytics.jsonl": one JSON object per line and per
// event, {"time": UTC ISO-8601 with milliseconds, "name", "properties", "channel"}.
// Each line is appended and flushed when the event is sent, so a crash loses none.
#include "platform/analytics/analytics.h"

#include <filesystem>

namespace dg {

class JsonLinesAnalytics final : public Analytics {
 public:
  explicit JsonLinesAnalytics(const std::filesystem::path& dataFolder);

  void Start(std::string_view appKey, std::string_view channel) override;
  void SetLogEnabled(bool enabled) override { logEnabled_ = enabled; }
  void Event(std::string_view name) override { Event(name, {}); }
  void Event(std::string_view name, const AnalyticsProperties& properties) override;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::string channel_;
  bool started_ = false;
  bool logEnabled_ = false;
  bool writeFailing_ = false;  // so a missing folder logs once, not once per event
};

}  // namespace dg
