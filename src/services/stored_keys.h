#pragma once
// Every key the game writes to the per-install store, in one place: no key text is spelled
// anywhere else. Types and defaults are noted with each key; the writer's own file says
// why it writes. Only the services read and write them (services/saved_game.h says the
// rule), each value through the typed service named beside its key.
#include <string>

#include "platform/time/date_time.h"

namespace dg::stored_key {

// ---- Wallet (PlayerService) ----
inline constexpr char kPaypal[] = "paypal";            // float, default 0
inline constexpr char kDiamond[] = "diamond";          // int, default 0
inline constexpr char kAutoClick[] = "AutoClick";      // int, default 3
inline constexpr char kDoubleClick[] = "DoubleClick";  // int, default 3

// ---- Money tree (tree_progress.h) ----
inline constexpr char kMoneyStandard[] = "MoneyStandard";            // int, default 2
inline constexpr char kCurUpgradeStandard[] = "CurUpgradeStandard";  // int, default 12
inline constexpr char kPaypalIndex[] = "PaypalIndex";                // int, default 0
inline constexpr char kLastTime[] = "LastTime";                      // stored date-time text, UTC, default empty

// ---- Sound switches (sound_switches.h) ----
inline constexpr char kSound[] = "Sound";          // int: 1 on, 0 off; default 1
inline constexpr char kMusic[] = "Music";          // int: 1 on, 0 off; default 1
inline constexpr char kVibration[] = "Vibration";  // int: 1 on, 0 off; default 1

// ---- Display settings (display_settings.h) ----
inline constexpr char kTextSize[] = "TextSize";            // int: 100, 125 or 150 (per cent); default 100
inline constexpr char kReducedMotion[] = "ReducedMotion";  // int: 1 on, 0 off; default 0
inline constexpr char kHighContrast[] = "HighContrast";    // int: 1 on, 0 off; default 0
// ---- Language (shown_language.h) ----
// text: the language the player chose in the settings ("en", "es", "zh-Hans", "ar"); absent:
// the system's or the browser's
inline constexpr char kLanguage[] = "Language";

// ---- Progress (level_progress.h) ----
inline constexpr char kCurLevel[] = "curlevel";  // int, default 1
// int: 1 once a level was finished, so the first level's lesson is not shown again; default 0
inline constexpr char kLessonDone[] = "LessonDone";

// ---- Stars (level_stars.h) ----
// int 1-3: the most stars a finish of level n has earned; the key is "LevelStars" followed by
// n; absent (or not 1-3): the level was not finished by a path yet
inline std::string LevelStarsKey(int level) { return "LevelStars" + std::to_string(level); }

// ---- Daily puzzle (daily_puzzle.h) ----
// int: the UTC day (days since 1970-01-01) of the last daily puzzle finished; default 0 (never)
inline constexpr char kDailyLastDay[] = "DailyLastDay";
// int: daily puzzles finished on days in a row, up to and including DailyLastDay; default 0
inline constexpr char kDailyStreak[] = "DailyStreak";
inline constexpr char kDailyBestStreak[] = "DailyBestStreak";  // int: the longest streak; default 0

// ---- Statistics (play_statistics.h) ----
inline constexpr char kLevelsFinished[] = "LevelsFinished";  // int: levels finished by a path, replays too; default 0
inline constexpr char kDiamondsEarned[] =
    "DiamondsEarned";  // int: diamonds earned in all (spending does not lower it); default 0
inline constexpr char kVideosWatched[] = "VideosWatched";  // int: rewarded videos watched to their reward; default 0
inline constexpr char kTimePlayed[] = "TimePlayed";        // float: seconds the game ran; default 0
// ---- What the player was taught (lessons_seen.h) ----
// int: how often the board put a refused move into words, one count per reason; default 0
inline constexpr char kMoveHelpStartAtOne[] = "MoveHelpStartAtOne";
inline constexpr char kMoveHelpNotBeside[] = "MoveHelpNotBeside";
inline constexpr char kMoveHelpBlocked[] = "MoveHelpBlocked";
inline constexpr char kMoveHelpOutOfOrder[] = "MoveHelpOutOfOrder";
// int: 1 once the lesson's step at the tree, and at its upgrade, was shown; default 0
inline constexpr char kTreeLessonDone[] = "TreeLessonDone";
inline constexpr char kUpgradeLessonDone[] = "UpgradeLessonDone";

// ---- Withdrawal records (withdrawal_records.h) ----
// int: the number of records n; the records are under ExchangeRecordEntry(0 … n-1).
inline constexpr char kExchangeRecord[] = "ExchangeRecord";
// int: how many damaged entries were set aside under ExchangeRecordAside(0 … m-1).
inline constexpr char kExchangeRecordAside[] = "ExchangeRecordAside";
// "ExchangeRecord" followed by the index: one record's text.
inline std::string ExchangeRecordEntry(int index) { return kExchangeRecord + std::to_string(index); }
// "ExchangeRecordAside" followed by a number: a stored entry that was not a well-formed
// record, kept as it was found so nothing is lost.
inline std::string ExchangeRecordAside(int index) { return kExchangeRecordAside + std::to_string(index); }

// ---- Novice withdrawal (novice_offer.h) ----
inline constexpr char kNoviceRewards[] = "NoviceRewards";  // stored date-time text, UTC (deadline)
// text: empty, or one of the three values below
inline constexpr char kNoviceRewardsState[] = "NoviceRewardsState";
inline constexpr char kNoviceStateProcess[] = "process";
inline constexpr char kNoviceStateSuccess[] = "success";
inline constexpr char kNoviceStateFail[] = "fail";

// ---- Cash-out (bound_email.h) ----
inline constexpr char kEmail[] = "Email";  // text, default empty

// The player's own values, which logs name only by a digest (KeyValueStore::KeepValueOutOfLog).
inline constexpr const char* kPlayersOwn[] = {kEmail};

// ---- Lucky spin (spin_state.h) ----
inline constexpr char kSpinCoolingTime[] = "SpinCoolingTime";  // stored date-time text, UTC, or empty
inline constexpr char kSpinIndex[] = "SpinIndex";              // int, default 0
// int: lucky spins used on that UTC day; the key is the day's short date text.
inline std::string LuckySpinCountKey(DateTime utcDay) { return utcDay.ToDayKey(); }

// ---- Rewards owed (services/owed_rewards.h) ----
// What a watched video or a finished level has earned but the screen has not paid yet: each
// is stored in the commit that earns it and cleared in the commit that pays it.
// int: the lucky spin's prize id (0-7) from the spin's video until the wheel stops; absent: none
inline constexpr char kOwedSpinPrize[] = "OwedSpinPrize";
// int: a PayPal reward panel owed (1 the level's reward, 2 the lucky spin's prize); absent: none
inline constexpr char kOwedPaypalOffer[] = "OwedPaypalOffer";
// int: the fixed offer of a diamond reward panel owed (the lucky spin's prize); absent: none
inline constexpr char kOwedDiamondOffer[] = "OwedDiamondOffer";
// int: claimed diamonds whose icons are still flying; absent: none
inline constexpr char kOwedDiamonds[] = "OwedDiamonds";
// float: claimed dollars whose icons are still flying; absent: none
inline constexpr char kOwedPaypal[] = "OwedPaypal";
// int: the daily puzzle's diamonds from its finish until its banner pays them; absent: none
inline constexpr char kOwedDailyDiamonds[] = "OwedDailyDiamonds";
// text: "<level>:<cell>,<cell>…", the diamond cells picked up in the level's unfinished
// attempt (already in "diamond"); absent: none
inline constexpr char kLevelDiamondCells[] = "LevelDiamondCells";

// ---- Account (account_ids.h) ----
inline constexpr char kRegisterTime[] = "register_time";  // stored date-time text, local
inline constexpr char kPomeloUserId[] = "pomelo_userid";  // text: the backend's user id
// The switches of the last login the server answered (RememberedLogin), for a start
// without a network: int 1/0, absent before a first login.
inline constexpr char kLastLoginCashOut[] = "LastLoginCashOut";      // default 1
inline constexpr char kLastLoginBlackList[] = "LastLoginBlackList";  // default 0

}  // namespace dg::stored_key
