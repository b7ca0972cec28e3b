/*
 * Reads the system's clock and zone, and holds the process-wide pointer that decides which clock
 * Wall returns.
 */
#include "platform/time/wall_clock.h"

#include <atomic>
#include <chrono>
#include <ctime>

namespace dg {

int64_t SystemWallClock::NowUnixMillis() const {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

int32_t SystemWallClock::LocalOffsetSeconds(int64_t unixSeconds) const {
  std::time_t t = static_cast<std::time_t>(unixSeconds);
  std::tm local{};
  localtime_r(&t, &local);
  // The offset in force at that instant, daylight saving included; positive east of UTC.
  return static_cast<int32_t>(local.tm_gmtoff);
}

namespace clock {
namespace {
const SystemWallClock kSystem;
std::atomic<const WallClock*> g_clock{nullptr};
}  // namespace

const WallClock& Wall() {
  // Pairs with the release store in SetWall, so a clock set up before it was installed is seen
  // complete here.
  const WallClock* c = g_clock.load(std::memory_order_acquire);
  return c ? *c : kSystem;
}

void SetWall(const WallClock* clock) { g_clock.store(clock, std::memory_order_release); }
}  // namespace clock

}  // namespace dg
