#pragma once
// GameService: whether the game plays offline, the card pictures from the data assets and
// two time texts for countdowns. The level played, its layout and the daily puzzle are
// services/level_progress.h; the withdrawal orders services/withdrawal_records.h; the
// reward panels' amounts are drawn by services/reward_draws.h.
//
// Main thread only. Stored keys: services/stored_keys.h.
#include <map>
#include <string>
#include <vector>

#include "core/singleton.h"
#include "services/exchange_type.h"
#include "platform/time/date_time.h"

namespace dg {

class GameService final : public Singleton<GameService> {
 public:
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

  // ---- Card pictures (loaded in init) ----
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
  void LoadCardPictures();

  bool playingOffline_ = false;
  bool offlineNoticePending_ = false;

  std::map<ExchangeType, std::string> cardPictures_;
  std::vector<std::string> cardIcons_;
};

}  // namespace dg
