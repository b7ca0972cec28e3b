#include "ads/interstitial_ad_count_down.h"

#include <string>

#include "ads/mediation_ads.h"
#include "platform/engine/component_data.h"
#include "platform/engine/game_object.h"
#include "platform/engine/resources.h"
#include "platform/engine/ui/text.h"

namespace dg {

void InterstitialAdCountDown::Deserialize(const ComponentData& data) { data.Ref("ConutDown", ConutDown); }

void InterstitialAdCountDown::OnEnable() { StartRoutine(CountDown()); }

Routine InterstitialAdCountDown::CountDown() {
  count_ = kStart;
  while (count_ >= 0) {
    if (ConutDown) ConutDown->SetText(std::to_string(count_));
    co_await WaitSeconds{1.0f};
    --count_;
  }
  // Hiding the object ends this routine at its next wait; there is none left to reach.
  gameObject().SetActive(false);
  if (MediationAds* ads = MediationAds::Instance()) ads->showInterstitialAd();
}

}  // namespace dg
