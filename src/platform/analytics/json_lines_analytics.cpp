/*
 * Appends each analytics event to a file as one line of JSON. Start only sets the channel that
 * later events carry; Event builds the line, opens the file, writes, flushes and closes it again,
 * so no handle is kept between events.
 */
#include "platform/analytics/json_lines_analytics.h"

#include "platform/analytics/analytics_start.h"
#include "platform/log/log.h"
#include "platform/time/date_time.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <system_error>

namespace dg {
namespace {

// "2026-01-01T08:30:05.250Z": the event's instant in UTC.
std::string IsoUtc(DateTime t) {
  // The remainder of a negative number is negative in C++, so an instant before the epoch needs
  // the shift: -250 becomes 750.
  const int64_t ms = ((t.millis % 1000) + 1000) % 1000;
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", t.Year(), t.Month(), t.Day(), t.Hour(),
                t.Minute(), t.Second(), static_cast<int>(ms));
  return buf;
}

}  // namespace

JsonLinesAnalytics::JsonLinesAnalytics(const std::filesystem::path& dataFolder)
    : path_(dataFolder / "analytics.jsonl") {}

void JsonLinesAnalytics::Start(std::string_view appKey, std::string_view channel) {
  // Must run before `started_` is set, or the first start would be reported as a repeated one.
  analytics_detail::CheckStart(started_, appKey, channel);
  started_ = true;
  channel_ = channel;
}

void JsonLinesAnalytics::Event(std::string_view name, const AnalyticsProperties& properties) {
  if (!started_) analytics_detail::WarnEventBeforeStart(name);

  // Line breaks inside texts are escaped by the dump, so an event never spans two lines.
  nlohmann::json line = {{"time", IsoUtc(DateTime::UtcNow())},
                         {"name", std::string(name)},
                         {"properties", properties},
                         {"channel", channel_}};
  // Texts typed by the player may not be valid UTF-8: replace bad bytes rather than throw.
  const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);

  // The error code keeps this from throwing; if the folder cannot be made, opening the file fails
  // and is handled below.
  std::error_code ec;
  std::filesystem::create_directories(path_.parent_path(), ec);
  std::ofstream out(path_, std::ios::app | std::ios::binary);
  out << text << '\n';
  // Flushed before the check, since a failed write may otherwise stay hidden in the stream's
  // buffer.
  out.flush();
  if (!out) {
    if (!writeFailing_) log::Error("analytics: cannot append to " + path_.string() + "; events are dropped");
    writeFailing_ = true;
    return;
  }
  if (writeFailing_) log::Info("analytics: writing to " + path_.string() + " again");
  writeFailing_ = false;
  if (logEnabled_) log::Info("analytics: event " + text);
}

}  // namespace dg
