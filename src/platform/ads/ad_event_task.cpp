/*
 * Runs one listener task and turns whatever it throws into an error line, so the caller's queue
 * carries on; an empty function is skipped.
 */
#include "platform/ads/ad_event_task.h"

#include <exception>
#include <string>

#include "platform/log/log.h"

namespace dg {

void RunAdEventTask(const std::function<void()>& task) {
  try {
    if (task) task();
  } catch (const std::exception& e) {
    log::Error(std::string("ad SDK: a listener event failed: ") + e.what());
  } catch (...) {
    log::Error("ad SDK: a listener event failed with an unknown error");
  }
}

}  // namespace dg
