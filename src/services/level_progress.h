#pragma once
// The puzzle's progress. LevelProgressService holds what is played now: the current level and its
// listeners, a level replayed from the list, the daily puzzle's day and layout, and the
// level layouts from Data/LevelData. The functions below it keep the stored progress: the
// level the player is on ("curlevel") and whether the first level's lesson was seen
// ("LessonDone"), and the moves that settle a level's diamonds and stars
// (services/level_stars.h) with it. Keys, types and defaults: services/stored_keys.h.
// Main thread only.
#include <deque>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "core/singleton.h"
#include "services/game_data.h"

namespace dg {

class PlayerService;

class LevelProgressService final : public Singleton<LevelProgressService> {
 public:
  using LevelListener = std::function<void(int)>;

  // ---- Level ----
  // The current level (1-based). Setting it calls every level listener with the new
  // value (also when unchanged); it is not stored (the board re-reads "curlevel").
  int CurLevel() const { return curLevel_; }
  void SetCurLevel(int level);
  // Appends the listener, then calls every level listener, the new one last.
  void LevelAddListener(LevelListener listener);
  // The layout of the level to build now: CurLevel is set from the stored "curlevel"
  // (default 1); with N layouts (the highest id in Layouts) levels 1..N-1 use their own
  // layout and from N on (level mod N) + 1, so every N levels past the first pass play
  // each layout once. nullptr, with a log line naming the key, when there is no such layout.
  // While a daily puzzle is played, its layout.
  const std::vector<int>* GetCurLevelInfo();
  // The layout key of `level` (the cycle above) for the layouts loaded now.
  int LayoutKeyForLevel(int level) const;
  // The same for `layoutCount` layouts; a count below 1 leaves the level as its own key.
  static int LayoutKeyForLevel(int level, int layoutCount);
  // A finished level picked again from the level list, 0 in normal play. While it is set
  // the board builds that level and finishing it neither advances "curlevel" nor pays the
  // level reward; it is cleared when that replay ends (not stored: a new start plays on).
  int ReplayLevel() const { return replayLevel_; }
  // The level list chose a level: `replayLevel` (a finished one) is played again, 0 plays
  // the player's own level; either way the daily puzzle is left.
  void PlayFromList(int replayLevel);
  // The replayed level is finished: the next board is the player's own level.
  void EndReplay() { replayLevel_ = 0; }
  // The level the board builds: the replayed one, else the stored "curlevel".
  int LevelToPlay() const;
  // The UTC day (services/daily_puzzle.h) whose daily puzzle is being played, 0 in level
  // play; while it is set the board builds DailyLayout() instead of a level (not stored: a new
  // start plays the levels).
  int DailyDay() const { return dailyDay_; }
  const std::vector<int>& DailyLayout() const { return dailyLayout_; }
  // The daily puzzle of UTC day `day` is played on `layout`; a replay ends.
  void StartDaily(int day, std::vector<int> layout);
  // The daily puzzle is left: the board builds levels again.
  void EndDaily();

  // ---- Layouts (loaded from Data/LevelData in init) ----
  // The layouts by level identifier.
  const std::map<int, std::vector<int>>& Layouts() const { return layouts_; }
  // Layout `key` becomes `cells`, as an edited Data/LevelData would make it.
  void ReplaceLayout(int key, std::vector<int> cells) { layouts_[key] = std::move(cells); }

 protected:
  void init() override;

 private:
  void BuildLevelInfo();

  int curLevel_ = 0;
  std::deque<LevelListener> levelListeners_;
  int replayLevel_ = 0;
  int dailyDay_ = 0;
  std::vector<int> dailyLayout_;
  dg::LevelData levelData_;
  std::map<int, std::vector<int>> layouts_;
};

}  // namespace dg

namespace dg::level_progress {

// The stored level, 1 when none is stored (a damaged save may hold less).
int StoredLevel();

// True once a level was finished, so the first level's lesson is not shown again.
bool LessonDone();
void MarkLessonDone();

// The attempt's picked-up diamonds become `kept`: the balance moves by the difference and
// PickedLevelDiamonds becomes `kept`, as one commit. Nothing happens when none was picked
// up. A take-back never lowers the balance below 0: diamonds spent since they were picked
// up stay spent.
void SettleLevelDiamonds(PlayerService& wallet, int kept);
// The part of the attempt's picked-up diamonds that is still in `balance`: what a take-back
// would take. Displays show it apart ("150+20").
int PendingLevelDiamonds(const PlayerService& wallet, int balance);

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
