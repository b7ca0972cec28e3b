#pragma once
// The few calls a lower layer of the game makes into a higher one, as hooks that the
// game's wiring (flow/game_wiring.h) fills when the program or a test fixture builds the
// game, so that no folder includes one above it:
//   - the features move the game scene between its top-level states and read the
//     current one (the game manager, in flow/);
//   - the panel framework's ad-wait overlay and panel banner ask the ad service (ads/)
//     for a rewarded video and for the banner, and whether a video is showing.
// An unwired hook does what its call does without a game scene or an ad service: nothing
// (the current state is then none). Tests may replace hooks; GameTest restores them
// afterwards. Main thread only.
#include <functional>
#include <optional>

#include "core/game_state_id.h"

namespace dg {

struct Seams {
  // GameManager::ChangeState on the scene's game manager.
  std::function<void(State)> changeState;
  // The scene's game manager's current state; none without a game scene.
  std::function<std::optional<State>()> currentState;
  // MediationAds::showVideo(reward, no not-ready action) on the ad service.
  std::function<void(std::function<void()> reward)> showRewardedVideo;
  // MediationAds::VideoShowing on the ad service.
  std::function<bool()> rewardedVideoShowing;
  // MediationAds::showBannerAd / hideBannerAd on the ad service.
  std::function<void()> showBannerAd;
  std::function<void()> hideBannerAd;
};

Seams& seams();

// The hooks, each doing nothing when unwired.
void ChangeGameState(State state);
std::optional<State> CurrentGameState();
void ShowRewardedVideo(std::function<void()> reward);
bool RewardedVideoShowing();  // false when unwired
void ShowBannerAd();
void HideBannerAd();

}  // namespace dg
