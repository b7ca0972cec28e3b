/*
 * Turns the stored time stamp into a diamond award and writes time spans as text. OfflineEarnings
 * parses the stamp, subtracts it from the given time and pays only for a difference that is not
 * negative. FormatTimeSpan serves its log lines, while FormatTimeAway gives translated words with
 * localized numbers.
 */
#include "screens/offline_earnings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

#include "platform/locale/catalogue.h"
#include "platform/log/log.h"
#include "services/number_format.h"

namespace dg {

std::string FormatTimeSpan(double seconds) {
  bool negative = seconds < 0;
  // The sign is set aside before rounding down, so -1.5 s becomes "-00:00:01"; flooring the signed
  // value would give two seconds.
  auto total = static_cast<int64_t>(std::floor(std::fabs(seconds)));
  // 93784 s splits into 1 day, 2 hours, 3 minutes and 4 seconds, written "1.02:03:04".
  int64_t days = total / 86400, hours = total / 3600 % 24, minutes = total / 60 % 60, secs = total % 60;
  char buf[64];
  if (days > 0)
    std::snprintf(buf, sizeof buf, "%s%lld.%02lld:%02lld:%02lld", negative ? "-" : "", static_cast<long long>(days),
                  static_cast<long long>(hours), static_cast<long long>(minutes), static_cast<long long>(secs));
  else
    std::snprintf(buf, sizeof buf, "%s%02lld:%02lld:%02lld", negative ? "-" : "", static_cast<long long>(hours),
                  static_cast<long long>(minutes), static_cast<long long>(secs));
  return buf;
}

std::string FormatTimeAway(double seconds) {
  // A negative time counts as 0 and reads "0 s".
  auto total = static_cast<int64_t>(std::floor(std::max(seconds, 0.0)));
  int64_t days = total / 86400, hours = total / 3600 % 24, minutes = total / 60 % 60;
  auto n = [](int64_t v) { return NumberFormat::Shown().Whole(static_cast<long long>(v)); };
  // At most two neighbouring units are shown, so one day and 5 minutes reads "1 d": minutes no
  // longer appear once there are days.
  if (days > 0 && hours > 0) return Fill(Tr("{0} d {1} h"), {n(days), n(hours)});
  if (days > 0) return Fill(Tr("{0} d"), {n(days)});
  if (hours > 0 && minutes > 0) return Fill(Tr("{0} h {1} min"), {n(hours), n(minutes)});
  if (hours > 0) return Fill(Tr("{0} h"), {n(hours)});
  if (minutes > 0) return Fill(Tr("{0} min"), {n(minutes)});
  return Fill(Tr("{0} s"), {n(total)});
}

int OfflineEarnings(const std::string& lastTimeText, DateTime now, int perTap, double* awaySeconds) {
  // Cleared before the first early return, so a caller never reads a stale value when the stamp is
  // empty, unreadable or in the future.
  if (awaySeconds) *awaySeconds = 0;
  log::Info("offline earnings: the last stamp is \"" + lastTimeText + "\"");
  if (lastTimeText.empty()) return 0;
  auto last = DateTime::ParseStoredText(lastTimeText);
  if (!last) {
    log::Warning("offline earnings: stored \"LastTime\" is \"" + lastTimeText +
                 "\", not a stored date-time (yyyy/MM/dd HH:mm:ss); nothing is paid");
    return 0;
  }
  double elapsed = now.Seconds() - last->Seconds();
  log::Info("offline earnings: away for " + FormatTimeSpan(elapsed));
  if (elapsed < 0) {
    log::Warning("offline earnings: stored \"LastTime\" " + lastTimeText + " lies " + FormatTimeSpan(-elapsed) +
                 " in the future (the device clock was set back?); nothing is paid");
    return 0;
  }
  if (awaySeconds) *awaySeconds = elapsed;
  // 95 s at 3 per tap gives 9.5 × 3 = 28.5, which the last line rounds to 28. Part intervals
  // count, as nothing is rounded before the multiplication.
  float award = static_cast<float>(elapsed) / 10.0f * static_cast<float>(perTap);
  // The largest int becomes 2147483648 as a float, so an award that reaches it is capped before
  // the conversion to int, which would be undefined. Written as a negated "less than", the test
  // catches NaN too.
  if (!(award < static_cast<float>(std::numeric_limits<int>::max()))) return std::numeric_limits<int>::max();
  if (award <= 0) return 0;
  return static_cast<int>(std::nearbyint(award));  // the default rounding mode: halves to even
}

}  // namespace dg
