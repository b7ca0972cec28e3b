/*
 * Converts wall-clock times to second and millisecond stamps and back, derives ids from the stamps
 * and formats seconds as clock text. Stamps are distances from StartTime, so one direction
 * subtracts it and the other adds it.
 */
#include "core/time_helper.h"

#include "platform/log/log.h"
#include "platform/time/wall_clock.h"
#include "platform/random/random_seeds.h"

#include <algorithm>
#include <charconv>
#include <random>

namespace dg {
namespace {

constexpr int64_t kMillisPerDay = 86400 * 1000;
constexpr int64_t kServerTimeDiff = 0;

// Two digits with a leading zero exactly when `pad` says so.
std::string Part(int value, bool pad) {
  std::string digits = std::to_string(value);
  return pad ? "0" + digits : digits;
}

}  // namespace

DateTime TimeHelper::StartTime() { return DateTime{int64_t{clock::Wall().LocalOffsetSeconds(0)} * 1000}; }

int64_t TimeHelper::ServerTimeDiff() { return kServerTimeDiff; }

DateTime TimeHelper::NowDate() {
  DateTime now = DateTime::LocalNow();
  now.millis += ServerTimeDiff();
  return now;
}

int64_t TimeHelper::GetTimeStamp() { return GetTimeStamp(NowDate()); }

// Integer division drops the fraction towards zero, as the rule asks.
int64_t TimeHelper::GetTimeStamp(DateTime date) { return GetTimeStampMilliSecond(date) / 1000; }

int64_t TimeHelper::GetTimeStampMilliSecond() { return GetTimeStampMilliSecond(NowDate()); }

// At one hour ahead of UTC, StartTime is 3600000, so a date of 3605000 gives 5000.
int64_t TimeHelper::GetTimeStampMilliSecond(DateTime date) { return date.millis - StartTime().millis; }

int64_t TimeHelper::GetTimeStampUUID() {
  // Seeded once, on the first call; later calls continue the same sequence.
  static std::mt19937 random{RandomSeeds::Next()};
  std::uniform_int_distribution<int> part(0, 999);
  return GetTimeStampMilliSecond() * 1000 + part(random);
}

DateTime TimeHelper::GetUnixDateTime(int64_t unix) { return DateTime{StartTime().millis + unix * 1000}; }

DateTime TimeHelper::GetMilliDateTime(int64_t unix) { return DateTime{StartTime().millis + unix}; }

bool TimeHelper::NotSameDay(DateTime d1, DateTime d2) {
  const int64_t apart = d2.millis - d1.millis;
  // Rules out equal day numbers from different months, so the day comparison below is enough.
  // 23:00 and 01:00 the next morning pass this test but differ in day.
  if (apart > kMillisPerDay || apart < -kMillisPerDay) return true;
  return d2.Day() != d1.Day();
}

std::string TimeHelper::SecondToTime(int sec, bool hideHour) {
  std::string text;
  // Each limit is where its part reaches two digits: 36000 seconds is ten hours, 600 is ten
  // minutes. 3725 gives "01:02:05", or "02:05" with hideHour.
  if (!hideHour) text += Part(sec / 3600, sec <= 35999) + ":";
  text += Part(sec % 3600 / 60, sec % 3600 < 600) + ":";
  text += Part(sec % 60, sec % 60 <= 9);
  return text;
}

std::optional<int64_t> TimeHelper::GetRandomId(int len) {
  if (len == 0) {
    log::Error("GetRandomId: length must be non-zero");
    return std::nullopt;
  }
  const std::string stamp = std::to_string(GetTimeStampMilliSecond());
  const size_t take = len < 0 ? stamp.size() : std::min(stamp.size(), static_cast<size_t>(len));
  // Reverse iterators start at the fastest-changing digit: a stamp ending in 12345 with len 4
  // gives "5432", and one ending in 12340 gives "0432", read as 432.
  const std::string digits(stamp.rbegin(), stamp.rbegin() + static_cast<std::ptrdiff_t>(take));
  int64_t id = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
  if (error != std::errc() || end != digits.data() + digits.size()) {
    // Only a clock set before 1970 (a '-' among the digits) or a 19-digit stamp gets here.
    log::Error("GetRandomId: \"" + digits + "\" from stamp " + stamp + " is not a 64-bit number");
    return std::nullopt;
  }
  return id;
}

}  // namespace dg
