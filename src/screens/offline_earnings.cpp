#include "screens/offline_earnings.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

#include "platform/log/log.h"

namespace dg {

std::string FormatTimeSpan(double seconds) {
  bool negative = seconds < 0;
  auto total = static_cast<int64_t>(std::floor(std::fabs(seconds)));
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

int OfflineEarnings(const std::string& lastTimeText, DateTime now, int perTap) {
  log::Info("日期:" + lastTimeText);
  if (lastTimeText.empty()) return 0;
  auto last = DateTime::ParseStoredText(lastTimeText);
  if (!last) {
    log::Warning("offline earnings: stored \"LastTime\" is \"" + lastTimeText +
                 "\", not a stored date-time (yyyy/MM/dd HH:mm:ss); nothing is paid");
    return 0;
  }
  double elapsed = now.Seconds() - last->Seconds();
  log::Info("总时间:" + FormatTimeSpan(elapsed));
  if (elapsed < 0) {
    log::Warning("offline earnings: stored \"LastTime\" " + lastTimeText + " lies " + FormatTimeSpan(-elapsed) +
                 " in the future (the device clock was set back?); nothing is paid");
    return 0;
  }
  float award = static_cast<float>(elapsed) / 10.0f * static_cast<float>(perTap);
  if (!(award < static_cast<float>(std::numeric_limits<int>::max()))) return std::numeric_limits<int>::max();
  if (award <= 0) return 0;
  return static_cast<int>(std::nearbyint(award));  // the default rounding mode: halves to even
}

}  // namespace dg
