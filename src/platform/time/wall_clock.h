#pragma once
// Wall-clock time: UTC "now" for deadlines, stamps and offline earnings. Game time is
// separate and advances only through the frame loop (see engine/world.h).
#include <cstdint>

namespace dg {

class WallClock {
 public:
  virtual ~WallClock() = default;
  // Milliseconds since 1970-01-01 00:00:00 UTC.
  virtual int64_t NowUnixMillis() const = 0;
  // The device's offset from UTC, in seconds, at the given instant (local = UTC + offset).
  virtual int32_t LocalOffsetSeconds(int64_t unixSeconds) const = 0;
};

// The system clock and the system time zone.
class SystemWallClock final : public WallClock {
 public:
  int64_t NowUnixMillis() const override;
  int32_t LocalOffsetSeconds(int64_t unixSeconds) const override;
};

// A clock that only moves when told to: tests use it so "eight days later" costs nothing.
class ManualWallClock final : public WallClock {
 public:
  explicit ManualWallClock(int64_t unixMillis = 1767225600000 /* 2026-01-01 00:00:00 UTC */) : now_(unixMillis) {}
  int64_t NowUnixMillis() const override { return now_; }
  int32_t LocalOffsetSeconds(int64_t) const override { return offset_; }
  void SetUnixMillis(int64_t ms) { now_ = ms; }
  void AdvanceSeconds(double s) { now_ += static_cast<int64_t>(s * 1000.0); }
  void SetLocalOffsetSeconds(int32_t offset) { offset_ = offset; }

 private:
  int64_t now_;
  int32_t offset_ = 0;
};

namespace clock {
// The clock the game reads. Defaults to the system clock; a World or a test may install
// another (the caller keeps it alive while installed; nullptr restores the system clock).
const WallClock& Wall();
void SetWall(const WallClock* clock);
}  // namespace clock

}  // namespace dg
