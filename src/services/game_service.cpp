#include "services/game_service.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

#include "platform/engine/world.h"
#include "platform/host/host.h"
#include "platform/log/log.h"
#include "platform/drivers/store/key_value_store.h"
#include "platform/time/date_time.h"
#include "services/player_service.h"
#include "services/reward_draws.h"
#include "services/stored_keys.h"

namespace dg {

void GameService::init() {
  // Made with the game service, as the draws always were: a seeded run draws the same offers.
  RewardDraws::Instance();
  if (auto data = LoadLevelData(world().resources())) levelData_ = std::move(*data);
  LoadCardPictures();
  BuildLevelInfo();
}

void GameService::LoadCardPictures() {
  cardPictures_.clear();
  cardIcons_.clear();
  auto resources = LoadGameResources(world().resources());
  if (!resources) return;
  for (size_t i = 0; i < resources->ExchangeSprites.size(); ++i)
    cardPictures_[static_cast<ExchangeType>(i)] = resources->ExchangeSprites[i];
  cardIcons_ = std::move(resources->ExchangeSpritesIcon);
}

void GameService::BuildLevelInfo() {
  layouts_.clear();
  for (const LevelProperty& p : levelData_.LevelProperties_) {
    int id = 0;
    auto r = std::from_chars(p.LevelID.data(), p.LevelID.data() + p.LevelID.size(), id);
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
    if (!layouts_.emplace(id, std::move(*codes)).second)
      log::Error("Data/LevelData: LevelID " + p.LevelID + " appears twice; the first layout is kept");
  }
}

// ---------------------------------------------------------------- playing offline

void GameService::StartPlayingOffline() {
  playingOffline_ = true;
  offlineNoticePending_ = true;
}

bool GameService::TakeOfflineNotice() { return std::exchange(offlineNoticePending_, false); }

// ---------------------------------------------------------------- level

void GameService::SetCurLevel(int level) {
  curLevel_ = level;
  for (size_t i = 0, n = levelListeners_.size(); i < n; ++i) levelListeners_[i](curLevel_);
}

void GameService::LevelAddListener(LevelListener listener) {
  if (!listener) return;
  levelListeners_.push_back(std::move(listener));
  for (size_t i = 0, n = levelListeners_.size(); i < n; ++i) levelListeners_[i](curLevel_);
}

int GameService::LayoutKeyForLevel(int level, int layoutCount) {
  if (layoutCount < 1) return level;
  return level < layoutCount ? level : level % layoutCount + 1;
}

int GameService::LayoutKeyForLevel(int level) const {
  return LayoutKeyForLevel(level, layouts_.empty() ? 0 : layouts_.rbegin()->first);
}

int GameService::LevelToPlay() const {
  return replayLevel_ > 0 ? replayLevel_ : host().Store().GetInt(stored_key::kCurLevel, 1);
}

const std::vector<int>* GameService::GetCurLevelInfo() {
  SetCurLevel(LevelToPlay());
  if (dailyDay_ > 0) return &dailyLayout_;
  int key = LayoutKeyForLevel(curLevel_);
  log::Info("level " + std::to_string(curLevel_) + " plays layout " + std::to_string(key));
  auto it = layouts_.find(key);
  if (it != layouts_.end()) return &it->second;
  log::Info("level layout " + std::to_string(key) + " is not among the levels");
  return nullptr;
}

void GameService::PlayFromList(int replayLevel) {
  replayLevel_ = replayLevel;
  EndDaily();
}

void GameService::StartDaily(int day, std::vector<int> layout) {
  dailyDay_ = day;
  dailyLayout_ = std::move(layout);
  replayLevel_ = 0;
}

void GameService::EndDaily() {
  dailyDay_ = 0;
  dailyLayout_.clear();
}

// ---------------------------------------------------------------- time texts

namespace {
struct HourMinuteSecond {
  int h, m, s;
};

// Computed in single precision, as the countdowns have always shown them.
HourMinuteSecond Split(float time) {
  float h = std::floor(time / 3600.0f);
  float m = std::floor(time / 60.0f - h * 60.0f);
  float s = std::floor(time - m * 60.0f - h * 3600.0f);
  return {static_cast<int>(h), static_cast<int>(m), static_cast<int>(s)};
}

std::string TwoDigits(int v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", v);
  return buf;
}
}  // namespace

std::string GameService::GetDateTimeFromTotalSeconds(float time) {
  HourMinuteSecond t = Split(time);
  return TwoDigits(t.h) + ":" + TwoDigits(t.m) + ":" + TwoDigits(t.s);
}

std::string GameService::GetCountDownTimeFromTotalSeconds(float time) {
  HourMinuteSecond t = Split(time);
  return TwoDigits(t.m) + ":" + TwoDigits(t.s);
}

}  // namespace dg
