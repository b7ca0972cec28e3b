/*
 * Converts between a millisecond count and calendar fields by integer arithmetic alone, and builds
 * the stored texts and their parser on that. The count carries no zone: LocalNow adds the device's
 * offset once, and from then on local and UTC values go through the same code. ParseStoredText
 * checks the fields before it calls FromCivil, which checks none itself.
 */
#include "platform/time/date_time.h"

#include "platform/time/wall_clock.h"

#include <cstdio>

namespace dg {
namespace {

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Years are counted from March so that a leap day falls last. 2026-01-01 becomes year 2025 with
  // doy 306, and the result is 20454 days.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

struct Civil {
  int year, month, day, hour, minute, second;
};

Civil CivilFromMillis(int64_t millis) {
  // Rounds down rather than toward zero, so that rem stays within 0 to 86399 before 1970 too: -1
  // ms gives second -1, day -1 and rem 86399, which is 23:59:59 on 1969-12-31.
  int64_t secs = millis >= 0 ? millis / 1000 : -((-millis + 999) / 1000);
  int64_t days = secs >= 0 ? secs / 86400 : -((-secs + 86399) / 86400);
  int64_t rem = secs - days * 86400;
  int64_t z = days + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes the leap days out before dividing by 365. On the era's last day, doe 146096, this is
  // 145999 / 365 = 399; without the final term it would give 400.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp + (mp < 10 ? 3 : -9);
  return Civil{
      static_cast<int>(y + (m <= 2)),    static_cast<int>(m),       static_cast<int>(d), static_cast<int>(rem / 3600),
      static_cast<int>(rem % 3600 / 60), static_cast<int>(rem % 60)};
}

// The digit cap leaves further digits for the next read. What was read is gone from s even when
// the result is false.
bool ReadNumber(std::string_view& s, int minDigits, int maxDigits, int& out) {
  int n = 0, digits = 0;
  while (digits < maxDigits && !s.empty() && s.front() >= '0' && s.front() <= '9') {
    n = n * 10 + (s.front() - '0');
    s.remove_prefix(1);
    ++digits;
  }
  out = n;
  return digits >= minDigits;
}

bool ReadChar(std::string_view& s, char c) {
  if (s.empty() || s.front() != c) return false;
  s.remove_prefix(1);
  return true;
}

int DaysInMonth(int y, int m) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m == 2 && leap ? 29 : kDays[m - 1];
}

}  // namespace

DateTime DateTime::FromCivil(int year, int month, int day, int hour, int minute, int second) {
  int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
  return DateTime{((days * 86400) + hour * 3600 + minute * 60 + second) * 1000};
}

DateTime DateTime::UtcNow() { return DateTime{clock::Wall().NowUnixMillis()}; }

DateTime DateTime::LocalNow() {
  int64_t ms = clock::Wall().NowUnixMillis();
  return DateTime{ms + int64_t{clock::Wall().LocalOffsetSeconds(ms / 1000)} * 1000};
}

int DateTime::Year() const { return CivilFromMillis(millis).year; }
int DateTime::Month() const { return CivilFromMillis(millis).month; }
int DateTime::Day() const { return CivilFromMillis(millis).day; }
int DateTime::Hour() const { return CivilFromMillis(millis).hour; }
int DateTime::Minute() const { return CivilFromMillis(millis).minute; }
int DateTime::Second() const { return CivilFromMillis(millis).second; }

std::string DateTime::ToStoredText() const {
  Civil c = CivilFromMillis(millis);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d/%02d/%02d %02d:%02d:%02d", c.year, c.month, c.day, c.hour, c.minute, c.second);
  return buf;
}

std::string DateTime::ToDayKey() const {
  Civil c = CivilFromMillis(millis);
  char buf[24];
  std::snprintf(buf, sizeof buf, "%04d/%02d/%02d", c.year, c.month, c.day);
  return buf;
}

std::optional<DateTime> DateTime::ParseStoredText(std::string_view text) {
  std::string_view s = text;
  int y, mo, d, h, mi, se;
  // The year needs exactly four digits, and text left after the seconds is refused.
  if (!ReadNumber(s, 4, 4, y) || !ReadChar(s, '/') || !ReadNumber(s, 1, 2, mo) || !ReadChar(s, '/') ||
      !ReadNumber(s, 1, 2, d) || !ReadChar(s, ' ') || !ReadNumber(s, 1, 2, h) || !ReadChar(s, ':') ||
      !ReadNumber(s, 1, 2, mi) || !ReadChar(s, ':') || !ReadNumber(s, 1, 2, se) || !s.empty())
    return std::nullopt;
  // The month is checked first because DaysInMonth indexes its table with it.
  if (mo < 1 || mo > 12 || d < 1 || d > DaysInMonth(y, mo) || h > 23 || mi > 59 || se > 59) return std::nullopt;
  return FromCivil(y, mo, d, h, mi, se);
}

}  // namespace dg
