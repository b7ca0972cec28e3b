#include "services/game_service.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/engine/world.h"
#include "platform/host/host.h"
#include "platform/log/log.h"
#include "platform/drivers/store/key_value_store.h"
#include "platform/time/date_time.h"
#include "services/player_service.h"
#include "services/stored_keys.h"

namespace dg {

void GameService::init() {
  ExchangeRecord.clear();
  _iLuckySpinCount = host().Store().GetInt(stored_key::LuckySpinCountKey(DateTime::UtcNow()), 0);
  if (auto data = LoadLevelData(world().resources())) LevelData = std::move(*data);
  LoadCardPictures();
  BuildLevelInfo();
}

void GameService::LoadCardPictures() {
  ExchangeSprites.clear();
  ExchangeSpritesIcon.clear();
  auto resources = LoadGameResources(world().resources());
  if (!resources) return;
  for (size_t i = 0; i < resources->ExchangeSprites.size(); ++i)
    ExchangeSprites[static_cast<ExchangeType>(i)] = resources->ExchangeSprites[i];
  ExchangeSpritesIcon = std::move(resources->ExchangeSpritesIcon);
}

void GameService::BuildLevelInfo() {
  LevelInfo.clear();
  for (const LevelProperty& p : LevelData.LevelProperties_) {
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
    if (!LevelInfo.emplace(id, std::move(*codes)).second)
      log::Error("Data/LevelData: LevelID " + p.LevelID + " appears twice; the first layout is kept");
  }
}

// ---------------------------------------------------------------- level

void GameService::SetCurLevel(int level) {
  _curLevel = level;
  for (size_t i = 0, n = LevelHandler.size(); i < n; ++i) LevelHandler[i](_curLevel);
}

void GameService::LevelAddListener(LevelListener listener) {
  if (!listener) return;
  LevelHandler.push_back(std::move(listener));
  for (size_t i = 0, n = LevelHandler.size(); i < n; ++i) LevelHandler[i](_curLevel);
}

int GameService::LayoutKeyForLevel(int level, int layoutCount) {
  if (layoutCount < 1) return level;
  return level < layoutCount ? level : level % layoutCount + 1;
}

int GameService::LayoutKeyForLevel(int level) const {
  return LayoutKeyForLevel(level, LevelInfo.empty() ? 0 : LevelInfo.rbegin()->first);
}

int GameService::LevelToPlay() const {
  return ReplayLevel > 0 ? ReplayLevel : host().Store().GetInt(stored_key::kCurLevel, 1);
}

const std::vector<int>* GameService::GetCurLevelInfo() {
  SetCurLevel(LevelToPlay());
  if (DailyDay > 0) return &DailyLayout;
  int key = LayoutKeyForLevel(_curLevel);
  log::Info("当前关卡1 " + std::to_string(_curLevel) + " 目标关卡=" + std::to_string(key));
  auto it = LevelInfo.find(key);
  if (it != LevelInfo.end()) return &it->second;
  log::Info("当前关卡2 " + std::to_string(key));
  return nullptr;
}

// ---------------------------------------------------------------- reward draws

float GameService::GetPaypalRewardValue() {
  float balance = PlayerService::Instance() ? PlayerService::Instance()->PaypalNum() : 0.0f;
  float low, high;
  if (balance >= 900) low = 2, high = 5;
  else if (balance >= 800) low = 20, high = 30;
  else if (balance >= 500) low = 50, high = 80;
  else if (balance >= 250) low = 80, high = 100;
  else low = 280, high = 300;
  // Both ends included: the distribution's upper end is open, so widen it by one step.
  std::uniform_real_distribution<float> draw(low, std::nextafter(high, std::numeric_limits<float>::max()));
  return std::min(draw(random_), high);
}

int GameService::GetDiamondRewardValue() {
  if (DiamondRewardValue != 0) return DiamondRewardValue;
  int diamonds = PlayerService::Instance() ? PlayerService::Instance()->DiamondNum() : 0;
  int low, high;  // high excluded
  if (diamonds >= 500) low = 1, high = 5;
  else if (diamonds >= 300) low = 5, high = 8;
  else if (diamonds >= 250) low = 8, high = 11;
  else if (diamonds >= 200) low = 10, high = 12;
  else if (diamonds >= 150) low = 10, high = 15;
  else if (diamonds >= 100) low = 10, high = 20;
  else if (diamonds >= 50) low = 15, high = 25;
  else low = 20, high = 30;
  return std::uniform_int_distribution<int>(low, high - 1)(random_);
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
