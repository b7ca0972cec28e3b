/*
 * Gives each ad format its wording for log lines; a value outside the enumeration yields
 * "unknown".
 */
#include "platform/ads/ad_sdk.h"

namespace dg {

const char* AdFormatName(AdFormat format) {
  switch (format) {
    case AdFormat::RewardedVideo: return "rewarded video";
    case AdFormat::Interstitial: return "interstitial";
    case AdFormat::Banner: return "banner";
    case AdFormat::Native: return "native";
  }
  return "unknown";
}

}  // namespace dg
