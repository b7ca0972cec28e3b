#pragma once
// The puzzle's stored progress: the level the player is on ("curlevel") and whether the
// first level's lesson was seen ("LessonDone"), and the moves that settle a level's
// diamonds and stars (services/level_stars.h) with it. Keys, types and defaults: services/stored_keys.h. Main thread only.

namespace dg {
class PlayerService;
}

namespace dg::level_progress {

// The stored level, 1 when none is stored (a damaged save may hold less).
int StoredLevel();

// True once a level was finished, so the first level's lesson is not shown again.
bool LessonDone();
void MarkLessonDone();

// The diamonds picked up in the level's attempt stay paid and the attempt is closed (its
// stored cells forgotten), as one commit; the wallet's displays refresh.
void KeepLevelDiamonds(PlayerService& wallet);

// The level is finished: the stored level advances, its diamonds are kept and, when
// `owePaypalReward`, the level's PayPal reward is owed, as one commit (a kill before the
// reward panel closes leaves the reward to the next start). A finish by a path (`stars`
// 1-3; 0 for a skip) keeps its stars when they beat the level's best and counts in the
// statistics, in the same commit. With no wallet (the game is quitting) only the level
// advances.
void FinishLevel(PlayerService* wallet, bool owePaypalReward, int stars = 0);

// A finished level played again from the list is finished: its diamonds are kept, its
// stars kept when they beat its best and the finish counted, as one commit; the stored
// level does not move. Returns the level's best stars now.
int FinishReplay(PlayerService& wallet, int level, int stars);

}  // namespace dg::level_progress
