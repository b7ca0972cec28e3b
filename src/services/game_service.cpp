#include "services/game_service.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

#include "platform/engine/world.h"
#include "platform/log/log.h"
#include "platform/time/date_time.h"
#include "services/game_data.h"
#include "services/reward_draws.h"

namespace dg {

void GameService::init() {
  // Made with the game service, as the draws always were: a seeded run draws the same offers.
  RewardDraws::Instance();
  LoadCardPictures();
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

// ---------------------------------------------------------------- playing offline

void GameService::StartPlayingOffline() {
  playingOffline_ = true;
  offlineNoticePending_ = true;
}

bool GameService::TakeOfflineNotice() { return std::exchange(offlineNoticePending_, false); }

// ---------------------------------------------------------------- time texts

namespace {
struct HourMinuteSecond {
  int h, m, s;
};

// Computed in single precision, as the countdowns have always shown them.
HourMinuteSecond Split(float time) {
  // 3725 gives h = 1, then m = floor(62.08 - 60) = 2, then s = floor(3725 - 120 - 3600) = 5.
  float h = std::floor(time / 3600.0f);
  float m = std::floor(time / 60.0f - h * 60.0f);
  float s = std::floor(time - m * 60.0f - h * 3600.0f);
  return {static_cast<int>(h), static_cast<int>(m), static_cast<int>(s)};
}

std::string TwoDigits(int v) {
  char buf[16];
  // Pads but does not cut: 100 hours prints as "100".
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
