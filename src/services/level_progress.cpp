/*
 * Chooses the level and cell layout the board plays, and stores the results when a level ends.
 * init turns the level data into layouts_ by numeric id, and GetCurLevelInfo hands out the daily
 * layout if one is set, else that of the replayed or stored level. The free functions move the
 * wallet, the stars and the stored level together, grouping related writes with
 * saved_game::InOneCommit. KeepLevelDiamonds opens such a group itself, so inside FinishLevel and
 * FinishReplay the groups nest.
 */
#include "services/level_progress.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <system_error>

#include "platform/engine/world.h"
#include "platform/host/host.h"
#include "platform/log/log.h"
#include "platform/drivers/store/key_value_store.h"
#include "services/level_stars.h"
#include "services/owed_rewards.h"
#include "services/play_statistics.h"
#include "services/player_service.h"
#include "services/saved_game.h"
#include "services/stored_keys.h"

namespace dg {

void LevelProgressService::init() {
  if (auto data = LoadLevelData(world().resources())) levelData_ = std::move(*data);
  BuildLevelInfo();
}

void LevelProgressService::BuildLevelInfo() {
  layouts_.clear();
  for (const LevelProperty& p : levelData_.LevelProperties_) {
    int id = 0;
    auto r = std::from_chars(p.LevelID.data(), p.LevelID.data() + p.LevelID.size(), id);
    // from_chars stops at the first character it cannot use and still reports success, so the end
    // pointer is checked as well: "12a" would otherwise pass as 12. A number too large for int
    // sets ec.
    if (p.LevelID.empty() || r.ec != std::errc() || r.ptr != p.LevelID.data() + p.LevelID.size()) {
      log::Error("Data/LevelData: LevelID \"" + p.LevelID + "\" is not a decimal integer; layout skipped");
      continue;
    }
    auto codes = ParseLevelInfo(p.LevelInfo);
    if (!codes) {
      log::Error("Data/LevelData: level " + p.LevelID + ": LevelInfo \"" + p.LevelInfo +
                 "\" is not decimal integers joined by '-'; layout skipped");
      continue;
    }
    // emplace leaves an existing entry untouched, which is what makes the first layout of a
    // repeated id win.
    if (!layouts_.emplace(id, std::move(*codes)).second)
      log::Error("Data/LevelData: LevelID " + p.LevelID + " appears twice; the first layout is kept");
  }
}

void LevelProgressService::SetCurLevel(int level) {
  curLevel_ = level;
  // The count is taken once, so a listener added by a running listener is not reached by this
  // loop; LevelAddListener calls it in its own pass. Appending to a deque leaves the running
  // std::function where it is, which a vector could not promise.
  for (size_t i = 0, n = levelListeners_.size(); i < n; ++i) levelListeners_[i](curLevel_);
}

void LevelProgressService::LevelAddListener(LevelListener listener) {
  if (!listener) return;
  levelListeners_.push_back(std::move(listener));
  for (size_t i = 0, n = levelListeners_.size(); i < n; ++i) levelListeners_[i](curLevel_);
}

int LevelProgressService::LayoutKeyForLevel(int level, int layoutCount) {
  if (layoutCount < 1) return level;
  // With 10 layouts, level 9 has key 9, level 10 has 10 % 10 + 1 = 1, level 19 has key 10 and
  // level 20 starts again at 1.
  return level < layoutCount ? level : level % layoutCount + 1;
}

int LevelProgressService::LayoutKeyForLevel(int level) const {
  // The highest id stands for the count, so gaps in the ids matter: with ids 1, 2 and 5 the cycle
  // length is 5, and level 3 has key 3, for which GetCurLevelInfo finds no layout.
  return LayoutKeyForLevel(level, layouts_.empty() ? 0 : layouts_.rbegin()->first);
}

int LevelProgressService::LevelToPlay() const {
  return replayLevel_ > 0 ? replayLevel_ : level_progress::StoredLevel();
}

const std::vector<int>* LevelProgressService::GetCurLevelInfo() {
  // Runs before the daily check, so the listeners are called for a daily puzzle too. They then get
  // the stored level, because StartDaily has cleared the replay.
  SetCurLevel(LevelToPlay());
  // The result points at the service's own vector, not a copy: EndDaily empties it, and
  // ReplaceLayout changes a level's layout in place under a caller that still holds the pointer.
  if (dailyDay_ > 0) return &dailyLayout_;
  int key = LayoutKeyForLevel(curLevel_);
  log::Info("level " + std::to_string(curLevel_) + " plays layout " + std::to_string(key));
  auto it = layouts_.find(key);
  if (it != layouts_.end()) return &it->second;
  log::Info("level layout " + std::to_string(key) + " is not among the levels");
  return nullptr;
}

// Each way into play clears the other's state, here the daily puzzle and in StartDaily the replay,
// so the two are not in force together.
void LevelProgressService::PlayFromList(int replayLevel) {
  replayLevel_ = replayLevel;
  EndDaily();
}

void LevelProgressService::StartDaily(int day, std::vector<int> layout) {
  dailyDay_ = day;
  dailyLayout_ = std::move(layout);
  replayLevel_ = 0;
}

void LevelProgressService::EndDaily() {
  dailyDay_ = 0;
  dailyLayout_.clear();
}

}  // namespace dg

namespace dg::level_progress {
namespace {

KeyValueStore& Store() { return host().Store(); }

}  // namespace

int StoredLevel() { return Store().GetInt(stored_key::kCurLevel, 1); }

bool LessonDone() { return Store().GetInt(stored_key::kLessonDone, 0) != 0; }

void MarkLessonDone() { Store().SetInt(stored_key::kLessonDone, 1); }

// With 20 picked, a balance of 150 and `kept` 0, the change is -20 and the balance becomes 130.
// With a balance of 5 only 5 are still pending, so the change shrinks to -5 and the balance ends
// at 0. With `kept` 50 the change is +30. The pending part is worked out from the old picked
// count, so it must be read before that count is overwritten.
void SettleLevelDiamonds(PlayerService& wallet, int kept) {
  int picked = wallet.PickedLevelDiamonds();
  if (picked == 0) return;
  int balance = wallet.DiamondNum();
  int change = kept - picked;
  // Diamonds spent since they were picked up stay spent: only what is left goes back.
  if (change < 0) change = -std::min(-change, PendingLevelDiamonds(wallet, balance));
  // Set before the balance changes, so every diamond display redraws with the new pending
  // part (none after a take-back). The balance and the attempt's stored cells commit as one.
  saved_game::InOneCommit([&] {
    wallet.SetPickedLevelDiamonds(kept);
    wallet.SetDiamondNum(SaturatingAdd(balance, change));
    // Picked diamonds taken back were not earned after all; a skip's top-up was.
    play_statistics::CountDiamondsEarned(change);
    if (kept == 0) owed_rewards::ForgetLevelDiamonds();
  });
}

int PendingLevelDiamonds(const PlayerService& wallet, int balance) {
  // The inner max keeps the upper bound at 0 or more; std::clamp is undefined when its upper bound
  // lies below the lower one.
  return std::clamp(wallet.PickedLevelDiamonds(), 0, std::max(balance, 0));
}

void KeepLevelDiamonds(PlayerService& wallet) {
  saved_game::InOneCommit([&] {
    // Cleared first, so that the refresh from SetDiamondNum no longer finds a pending part to show
    // apart.
    wallet.SetPickedLevelDiamonds(0);
    wallet.SetDiamondNum(wallet.DiamondNum());  // stored again; every display refreshed
    owed_rewards::ForgetLevelDiamonds();
  });
}

namespace {

// Inside a commit: the stars of a finish by a path, and the finish counted.
int KeepFinish(int level, int stars) {
  // A skip leaves here, before the statistics and the stars are touched.
  if (stars <= 0) return level_stars::BestStars(level);
  play_statistics::CountLevelFinished();
  return level_stars::KeepBest(level, stars);
}

}  // namespace

void FinishLevel(PlayerService* wallet, bool owePaypalReward, int stars) {
  saved_game::InOneCommit([&] {
    // Read before the advance, because the stars belong to the level just finished and not to the
    // next one.
    const int level = StoredLevel();
    Store().SetInt(stored_key::kCurLevel, level + 1);
    KeepFinish(level, stars);
    if (!wallet) return;
    KeepLevelDiamonds(*wallet);
    if (owePaypalReward) owed_rewards::OwePaypalOffer(owed_rewards::PaypalOffer::LevelReward);
  });
}

int FinishReplay(PlayerService& wallet, int level, int stars) {
  int best = 0;
  saved_game::InOneCommit([&] {
    KeepLevelDiamonds(wallet);
    best = KeepFinish(level, stars);
  });
  return best;
}

}  // namespace dg::level_progress
