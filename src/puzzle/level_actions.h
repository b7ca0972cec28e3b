#pragma once
// The game screen's three ways of leaving or redoing a level, for the main screen's
// "SkipLevel", "GameBoard/Restart" and "GameBoard/Home" buttons. The button handler plays
// the click sound first; these do the rest.
//
// Diamonds picked up during the attempt (PlayerService::TempLevelDiamondNum) are already
// in the balance: restart and home take them back; a paid skip (the main screen's reward
// action) tops them up to the level's total.
#include <functional>

namespace dg::level_actions {

// Asks the ad service for a rewarded video with `skipReward` as its reward action and no
// not-ready action; nothing else happens until the reward is granted.
void OnSkipLevel(std::function<void()> skipReward);
// Takes back the attempt's diamonds and builds the same level again.
void OnRestart();
// Takes back the attempt's diamonds and returns to the menu; the board keeps its path.
void OnHome();

// Subtracts TempLevelDiamondNum from the balance (no lower bound) and clears it.
void TakeBackLevelDiamonds();

}  // namespace dg::level_actions
