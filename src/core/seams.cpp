/*
 * Forwards calls through one shared table of hooks, testing each hook first because calling an
 * empty std::function throws.
 */
#include "core/seams.h"

namespace dg {

// Built on first use, so initialisation order between source files does not matter.
Seams& seams() {
  static Seams hooks;
  return hooks;
}

void ChangeGameState(State state) {
  if (seams().changeState) seams().changeState(state);
}

std::optional<State> CurrentGameState() {
  if (seams().currentState) return seams().currentState();
  return std::nullopt;
}

bool RewardedVideoShowing() { return seams().rewardedVideoShowing && seams().rewardedVideoShowing(); }

void ShowRewardedVideo(std::function<void()> reward) {
  // When unwired, the reward is dropped without running.
  if (seams().showRewardedVideo) seams().showRewardedVideo(std::move(reward));
}

void ShowBannerAd() {
  if (seams().showBannerAd) seams().showBannerAd();
}

void HideBannerAd() {
  if (seams().hideBannerAd) seams().hideBannerAd();
}

}  // namespace dg
