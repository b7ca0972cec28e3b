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
  bool PlayingOffline = false;
  // Set when the game starts offline; the game screen says so once and clears it.
  bool OfflineNoticePending = false;

  // ---- Level ----
  // The current level (1-based). Setting it calls every level listener with the new
  // value (also when unchanged); it is not stored (the board re-reads "curlevel").
  int CurLevel() const { return _curLevel; }
  void SetCurLevel(int level);
  // Appends the listener, then calls every level listener, the new one last.
  void LevelAddListener(LevelListener listener);
  // The layout of the level to build now: CurLevel is set from the stored "curlevel"
  // (default 1); with N layouts (the highest id in LevelInfo) levels 1..N-1 use their own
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
  int ReplayLevel = 0;
  // The level the board builds: the replayed one, else the stored "curlevel".
  int LevelToPlay() const;
  // The UTC day (services/daily_puzzle.h) whose daily puzzle is being played, 0 in level
  // play; while it is set the board builds DailyLayout instead of a level (not stored: a new
  // start plays the levels).
  int DailyDay = 0;
  std::vector<int> DailyLayout;

  // ---- Data assets (loaded in init) ----
  dg::LevelData LevelData;
  std::map<int, std::vector<int>> LevelInfo;            // layouts by level identifier
  std::map<ExchangeType, std::string> ExchangeSprites;  // card picture (sprite path) per type
  std::vector<std::string> ExchangeSpritesIcon;         // small card icons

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

  int _curLevel = 0;
  std::deque<LevelListener> LevelHandler;
};

}  // namespace dg
