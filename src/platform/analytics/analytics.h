#pragma once
// The analytics SDK as the game sees it: started once with the app key and a channel
// name, a switch for its own log, and named events (optionally with text properties).
// Main thread only.
#include <map>
#include <string>
#include <string_view>

namespace dg {

using AnalyticsProperties = std::map<std::string, std::string>;

class Analytics {
 public:
  virtual ~Analytics() = default;

  // Called once when the game scene starts. A second call replaces key and channel and
  // logs a warning.
  virtual void Start(std::string_view appKey, std::string_view channel) = 0;
  // Switches the SDK's own log lines (one per event) on or off; may be called any time.
  virtual void SetLogEnabled(bool enabled) = 0;
  // Sends a named event. An event sent before Start is logged as a warning and still
  // recorded (with an empty channel), so nothing the player did is lost. Never fails
  // towards the caller.
  virtual void Event(std::string_view name) = 0;
  virtual void Event(std::string_view name, const AnalyticsProperties& properties) = 0;
};

}  // namespace dg
