#pragma once
// GameService: the game's shared progress service — the current level and its listeners,
// the level layouts and card pictures from the data assets, the server switch, the list
// of withdrawal records and the rules that advance them, the hand-over values through
// which one screen tells the next what to do, and two time texts for countdowns.
//
// Main thread only. Stored keys: services/stored_keys.h.
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/singleton.h"
#include "services/exchange_record.h"
#include "services/exchange_type.h"
#include "services/game_data.h"
#include "services/withdrawal.h"
#include "platform/time/date_time.h"
#include "platform/random/random_seeds.h"

namespace dg {

class KeyValueStore;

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

  // ---- Withdrawal records ----
  // The master copy while the game runs, one five-field array per record, in stored
  // order; SaveExchangeRecord brings the store up to date.
  std::vector<ExchangeRecordFields> ExchangeRecord;
  int _iProcessingDays = 3;
  int _iPendingDays = 8;

  // Writes the count and every record in one store batch.
  void SaveExchangeRecord();
  // Loads the stored records, advances those whose time ran out while the game was closed
  // by the rules of play (EndProcessing, then EndWait), drops "Normal" ones, sets
  // malformed entries aside under "ExchangeRecordAside…", and saves the list back (so the
  // records close up). Called once when the game scene starts.
  void ReadExchangeRecord();
  // Advances every record by elapsed time; with seeVideo (a rewarded video has just paid
  // out) counts one video toward every pending record, up to half its amount. Every
  // change, each counted video included, is stored before it returns; a state change and
  // the balance change it causes commit together.
  void CheckExchangeRecord(bool seeVideo);
  // Ends the wait of the pending record at `index` by the one rule (services/withdrawal.h):
  // "Success" (the novice order also stores "success"), or "Normal" with exactly what the
  // order charged given back; the state and the balance commit as one batch. Returns the
  // new state. With walletLoaded false the refund goes onto the stored balances (game start).
  PaypalExchangeState EndWait(size_t index, bool walletLoaded = true);
  // Ends the processing period of the record at `index` by the one rule
  // (withdrawal::EndOfProcessing), for every type: an order without as many diamonds as its
  // amount fails (as EndWait); otherwise the diamonds are taken and it goes on "Pending".
  // One batch. Returns the new state. walletLoaded as for EndWait.
  PaypalExchangeState EndProcessing(size_t index, bool walletLoaded = true);
  // Seconds left until the record at targetIndex is `days` days old; 0 when it already is
  // (or, with an error line, when there is no well-formed record at that index).
  double GetSubSeconds(int targetIndex, int days) const;
  // Appends a new "Pending" record (created now, 0 videos) and saves the list. Call it
  // inside the commit that takes the money, so the debit and the record commit together:
  //   saved_game::InOneCommit([&] { pay(); gs->AddExchangeRecord(t, v); });
  void AddExchangeRecord(ExchangeType type, int amount);

  // ---- Hand-over values (never stored) ----
  ExchangeType curExchangeType = ExchangeType::Paypal;  // the card being redeemed
  int curExchangeValue = 0;                             // the amount being redeemed
  int _iLuckySpinCount = 0;                             // lucky spins used today (loaded in init)
  bool _bPaypalVideo = false;                           // the next PayPal reward panel may ask for a video
  int _iLevelMaxDiamonds = 0;                           // diamond cells of the current level
  int RewardCount = 0;                                  // boost charges won on the lucky spin
  int DiamondRewardValue = 0;                           // fixed prize of the next diamond panel; 0: it draws one

  // ---- Reward draws ----
  // A uniformly drawn dollar offer, both ends included, by the current PayPal balance:
  // ≥900: 2–5, ≥800: 20–30, ≥500: 50–80, ≥250: 80–100, below: 280–300.
  float GetPaypalRewardValue();
  // DiamondRewardValue when not 0; otherwise an integer drawn from [low, high) by the
  // current diamonds: ≥500 [1,5), ≥300 [5,8), ≥250 [8,11), ≥200 [10,12), ≥150 [10,15),
  // ≥100 [10,20), ≥50 [15,25), below [20,30).
  int GetDiamondRewardValue();
  // Makes the draws repeatable (tests).
  void SeedRandom(uint32_t seed) { random_.seed(seed); }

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
  // Moves a stored entry that is not a well-formed record to the next aside key.
  void SetEntryAside(KeyValueStore& store, int index, const std::string& text, const std::string& problem);
  // Takes the record at `index` (read as `order`) through every deadline it has passed by
  // `now`: the processing period (EndProcessing), then the wait (EndWait, the novice order's
  // one day included). Returns the state it is left in.
  PaypalExchangeState Advance(size_t index, const exchange_record::Parsed& order, DateTime now, bool walletLoaded);
  // Writes the count and the entries (inside a batch).
  void WriteRecords(KeyValueStore& store);
  // Fails the record at `index`: "Normal", and in the same batch what it gives back
  // (services/withdrawal.h) or, for the novice order, "fail".
  void FailOrder(size_t index, const exchange_record::Parsed& order, bool walletLoaded);
  // Adds `amount` to the wallet; with walletLoaded false (game start, before the main screen
  // loaded the balances) onto the stored balance.
  void Credit(const withdrawal::Amount& amount, bool walletLoaded);

  int _curLevel = 0;
  std::deque<LevelListener> LevelHandler;
  std::mt19937 random_{RandomSeeds::Next()};
};

}  // namespace dg
