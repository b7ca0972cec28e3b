#pragma once
// The game screen's three ways of leaving or redoing a level, for the main screen's
// "SkipLevel", "GameBoard/Restart" and "GameBoard/Home" buttons. The button handler plays
// the click sound first; these do the rest.
//
// Diamonds picked up during the attempt (PlayerService::PickedLevelDiamonds) are already
// in the balance: restart and home take them back and give the level its diamonds again;
// a paid skip (the main screen's reward action) tops them up to the level's total.
#include <functional>

namespace dg::level_actions {

// Asks the ad service for a rewarded video with `skipReward` as its reward action and no
// not-ready action; nothing else happens until the reward is granted.
void OnSkipLevel(std::function<void()> skipReward);
// The skip's reward: the attempt's diamonds are topped up to the level's total (when at
// least one was picked up), the video counts toward pending withdrawals and the level is
// complete — all of it one store commit.
void PaySkippedLevel();
// Takes back the attempt's diamonds and builds the same level again.
void OnRestart();
// Takes back the attempt's diamonds, builds the same level again (its diamonds can be
// picked up again when play resumes) and returns to the menu.
void OnHome();

// Restart and home keep nothing of the attempt (level_progress::SettleLevelDiamonds with 0).
void TakeBackLevelDiamonds();

}  // namespace dg::level_actions
