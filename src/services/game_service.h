#pragma once
// GameService: the game's shared progress service — the current level and its listeners,
// the level layouts and card pictures from the data assets, and two time texts for
// countdowns. The withdrawal orders are services/withdrawal_records.h; the reward panels'
// amounts are drawn by services/reward_draws.h.
//
// Main thread only. Stored keys: services/stored_keys.h.
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/singleton.h"
#include "services/exchange_type.h"
#include "services/game_data.h"
#include "platform/time/date_time.h"

namespace dg {

class GameService final : public Singleton<GameService> {
 public:
  using LevelListener = std::function<void(int)>;

  // ---- Playing offline ----
  // True while the game plays without a login, on the switches of the last one (the
  // start-up scene found no network); a login in the background ends it.
  bool PlayingOffline() const { return playingOffline_; }
  // The start-up scene found no network: the game plays offline and the game screen says so
  // once.
  void StartPlayingOffline();
  // A login succeeded: the game is online again (a notice not yet shown stays owed).
  void EndPlayingOffline() { playingOffline_ = false; }
  // True once after StartPlayingOffline: the game screen shows the offline notice.
  bool TakeOfflineNotice();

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

  // ---- Data assets (loaded in init) ----
  // The layouts by level identifier.
  const std::map<int, std::vector<int>>& Layouts() const { return layouts_; }
  // Layout `key` becomes `cells`, as an edited Data/LevelData would make it.
  void ReplaceLayout(int key, std::vector<int> cells) { layouts_[key] = std::move(cells); }
  // The card picture (sprite path) per type, and the small card icons.
  const std::map<ExchangeType, std::string>& CardPictures() const { return cardPictures_; }
  const std::vector<std::string>& CardIcons() const { return cardIcons_; }

  // ---- Time texts ----
  // "hh:mm:ss" (3725 → "01:02:05"), each part at least two digits.
  static std::string GetDateTimeFromTotalSeconds(float time);
  // "mm:ss" (3725 → "02:05"): the hours are dropped, for values below one hour.
  static std::string GetCountDownTimeFromTotalSeconds(float time);

 protected:
  void init() override;

 private:
  void BuildLevelInfo();
  void LoadCardPictures();

  bool playingOffline_ = false;
  bool offlineNoticePending_ = false;

  int curLevel_ = 0;
  std::deque<LevelListener> levelListeners_;
  int replayLevel_ = 0;
  int dailyDay_ = 0;
  std::vector<int> dailyLayout_;

  dg::LevelData levelData_;
  std::map<int, std::vector<int>> layouts_;
  std::map<ExchangeType, std::string> cardPictures_;
  std::vector<std::string> cardIcons_;
};

}  // namespace dg
