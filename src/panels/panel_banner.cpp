#include "panels/panel_banner.h"

#include "ads/mediation_ads.h"

namespace dg::panel_banner {

void Show() {
  if (MediationAds* ads = MediationAds::Instance()) ads->showBannerAd();
}

void Hide() {
  if (MediationAds* ads = MediationAds::Instance()) ads->hideBannerAd();
}

}  // namespace dg::panel_banner
