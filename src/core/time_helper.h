#pragma once
// Time stamps and time texts.
//
// Stamps count from StartTime, the Unix epoch in the device's local wall-clock time, to a
// local wall-clock date-time. They equal Unix time while the device's offset from UTC is
// the one it had at the epoch; across a change of offset (summer time) they differ from it
// by that change. Differences are taken on wall-clock values and dropped towards zero.
#include "platform/time/date_time.h"

#include <cstdint>
#include <optional>
#include <string>

namespace dg {

class TimeHelper {
 public:
  TimeHelper() = delete;

  // 1970-01-01 00:00:00 UTC as local wall-clock time. A constant of the device's time
  // zone, so it is the same for the whole run.
  static DateTime StartTime();
  // Milliseconds added to the device clock. Nothing in the game sets it: always 0.
  static int64_t ServerTimeDiff();

  // The device's local time now, plus ServerTimeDiff.
  static DateTime NowDate();
  // Whole seconds from StartTime to NowDate / to `date`.
  static int64_t GetTimeStamp();
  static int64_t GetTimeStamp(DateTime date);
  // Whole milliseconds from StartTime to NowDate / to `date`.
  static int64_t GetTimeStampMilliSecond();
  static int64_t GetTimeStampMilliSecond(DateTime date);
  // GetTimeStampMilliSecond() * 1000 plus a random 0..999: quasi-unique per call.
  static int64_t GetTimeStampUUID();
  // StartTime plus `unix` seconds / milliseconds.
  static DateTime GetUnixDateTime(int64_t unix);
  static DateTime GetMilliDateTime(int64_t unix);

  // True when the two are more than a day apart, or else fall on different days of the
  // month.
  static bool NotSameDay(DateTime d1, DateTime d2);
  // "HH:mm:ss" (or "mm:ss" with hideHour; the hours are then left out, not folded into
  // the minutes). Ten hours or more print as many hour digits as they need.
  static std::string SecondToTime(int sec, bool hideHour);

  // The last `len` digits of GetTimeStampMilliSecond(), last digit first, read as a number
  // (a leading zero falls away); a negative `len` or one of at least the stamp's length
  // takes every digit. `len` 0 leaves no digits: the answer is nullopt and the error line
  // "GetRandomId: length must be non-zero" is logged.
  static std::optional<int64_t> GetRandomId(int len);
};

}  // namespace dg
