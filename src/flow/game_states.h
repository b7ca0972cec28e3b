#pragma once
// The three states of the game scene. They reach the scene through GameManager::Instance()
// and the later parts of the game through gameHooks().
#include "core/base_state.h"
#include "puzzle/between_levels_panel.h"

namespace dg {

// The start menu: shown on entry, hidden on exit.
class MenuState final : public BaseState {
 public:
  void EnterState() override;
  void InState() override {}
  void ExitState() override;
};

// Play. On entry, with the server switch on, the novice offer is shown while its one-day
// deadline (fixed at the first entry) is ahead and no novice withdrawal has started; the
// money tree is told, and the menu is hidden. In play, a reward panel still owed
// (services/owed_rewards.h: left by a kill, or kept from opening by another panel) opens as
// soon as no panel, video or video wait is on screen.
class GameState final : public BaseState {
 public:
  void EnterState() override;
  void InState() override;
  void ExitState() override {}
};

// Between levels: the stored level goes up by one, the level's pending diamonds are
// cleared, its stars kept when they beat its best and (switch on) its reward is owed, in
// one commit; then, after the finished board's moment (kFinishMomentSeconds of game time,
// while the lit path stays on screen, the main screen taking no taps), the level-complete
// banner (puzzle/between_levels_panel.h) shows what the level gave. After kBannerSeconds, or at
// its NEXT, either the PayPal reward panel opens (switch on; its closing returns to play)
// or play resumes (switch off); its HOME goes to the menu (an owed reward opens in play).
//
// A level replayed from the list keeps its diamonds and its better stars and moves no
// progress; a daily puzzle counts its day (services/daily_puzzle.h). Their banners wait
// for NEXT, which goes back to the player's own level (the daily's diamonds paid as it
// closes), or HOME.
class MidfieldState final : public BaseState {
 public:
  static constexpr float kFinishMomentSeconds = 1.0f;
  static constexpr float kBannerSeconds = 2.5f;
  // From the finishing step until a level's reward (or play) comes by itself.
  static constexpr float kUntilRewardSeconds = kFinishMomentSeconds + kBannerSeconds;

  void EnterState() override;
  void InState() override;
  void ExitState() override;

  // What the finish gave, as the banner shows it.
  const LevelFinish& finish() const { return finish_; }

 private:
  void ShowBanner();
  void LeaveBanner(bool toMenu);

  bool waiting_ = false;
  float waited_ = 0;
  float bannerTime_ = -1;  // game time the level's banner has been up; -1: not up
  LevelFinish finish_;
};

}  // namespace dg
