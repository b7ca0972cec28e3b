#pragma once
// Calendar date-times and the text forms the store keeps.
//
// A DateTime is a wall-clock instant counted in milliseconds from 1970-01-01 00:00:00 of
// the same calendar (UTC values stay UTC, local values stay local; nothing converts
// implicitly). Stored form: "yyyy/MM/dd HH:mm:ss" (never contains '-', which separates
// the fields of a withdrawal record); day key: "yyyy/MM/dd".
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dg {

struct DateTime {
  int64_t millis = 0;  // since 1970-01-01 00:00:00 of this calendar

  static DateTime FromUnixSeconds(double s) { return DateTime{static_cast<int64_t>(s * 1000.0)}; }
  static DateTime FromCivil(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
  static DateTime UtcNow();    // from clock::Wall()
  static DateTime LocalNow();  // UTC now plus the device's offset

  double Seconds() const { return static_cast<double>(millis) / 1000.0; }
  DateTime AddSeconds(double s) const { return DateTime{millis + static_cast<int64_t>(s * 1000.0)}; }
  DateTime AddDays(double d) const { return AddSeconds(d * 86400.0); }

  int Year() const;
  int Month() const;
  int Day() const;
  int Hour() const;
  int Minute() const;
  int Second() const;

  // "yyyy/MM/dd HH:mm:ss", to the second.
  std::string ToStoredText() const;
  // "yyyy/MM/dd".
  std::string ToDayKey() const;
  // Reads the stored form back; also accepts "yyyy/M/d H:m:s". Anything else: nullopt.
  static std::optional<DateTime> ParseStoredText(std::string_view text);

  friend bool operator==(DateTime a, DateTime b) { return a.millis == b.millis; }
  friend auto operator<=>(DateTime a, DateTime b) { return a.millis <=> b.millis; }
};

}  // namespace dg
