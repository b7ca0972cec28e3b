/*
 * Keeps earned rewards in the key-value store until they are paid, so that a killed game neither
 * loses nor repeats one. An Owe or Claim function writes an amount under an owed key, and the
 * matching Pay function moves it into the wallet and clears the key in the same batch. The
 * functions share no state but the store and the PlayerService singleton. PayOwedAtStart settles
 * what an earlier run left, working on the stored balances because the wallet has not loaded them
 * yet. It has to run before PlayerService::LoadBalances.
 */
#include "services/owed_rewards.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/host/host.h"
#include "platform/log/log.h"
#include "platform/drivers/store/key_value_store.h"
#include "platform/time/date_time.h"
#include "services/balance_format.h"
#include "services/game_service.h"
#include "services/play_statistics.h"
#include "services/player_service.h"
#include "services/stored_keys.h"

namespace dg::owed_rewards {
namespace {

KeyValueStore& Store() { return host().Store(); }

// Dollars below this are a float's rounding, not money still owed.
constexpr float kDollarDust = 1e-4f;

void DeleteIfStored(KeyValueStore& store, const char* key) {
  if (store.HasKey(key)) store.DeleteKey(key);
}

// The cells stored for `level` in "<level>:<cell>,<cell>…"; empty for another level.
struct PickedCells {
  // Stays 0 when the text has no colon or its level can't be read.
  int level = 0;
  std::vector<int> cells;
};

// Splits the text at the colon and then at each comma. "12:3,7" gives level 12 and cells 3 and 7;
// an empty text, as for a missing key, gives level 0 and no cells.
PickedCells ReadPicked(const std::string& text) {
  PickedCells picked;
  const size_t colon = text.find(':');
  if (colon == std::string::npos) return picked;
  try {
    picked.level = std::stoi(text.substr(0, colon));
    size_t at = colon + 1;
    while (at < text.size()) {
      size_t comma = text.find(',', at);
      // The last cell has no comma after it, so the end of the text closes it; the step past it
      // then ends the loop.
      if (comma == std::string::npos) comma = text.size();
      picked.cells.push_back(std::stoi(text.substr(at, comma - at)));
      at = comma + 1;
    }
  } catch (const std::exception&) {
    // std::stoi throws on text that is no number or does not fit an int. The cells read before
    // that stay in the result, so a damaged entry still counts for its readable part.
    log::Warning(std::string("stored \"") + stored_key::kLevelDiamondCells + "\" is \"" + text +
                 "\", not \"<level>:<cell>,…\"; the cells it names are counted as far as they can be read");
  }
  return picked;
}

std::string WritePicked(const PickedCells& picked) {
  std::string text = std::to_string(picked.level) + ":";
  for (size_t i = 0; i < picked.cells.size(); ++i) text += (i ? "," : "") + std::to_string(picked.cells[i]);
  return text;
}

// Runs inside PaySpinPrize's batch. The boost cases add to the count the wallet holds and store
// the sum, so the wallet must have loaded its boost counters: on an unloaded wallet the sum would
// start from 0 and overwrite the saved count.
void PayPrizeNow(KeyValueStore& store, const SpinPrize& prize) {
  PlayerService* wallet = PlayerService::Instance();
  switch (prize.kind) {
    // A panel prize pays nothing here. It passes from the owed spin to an owed panel, and the
    // panel's own claim pays it later.
    case SpinPrize::Kind::PaypalPanel: OwePaypalOffer(PaypalOffer::SpinPrize); break;
    case SpinPrize::Kind::DiamondPanel: OweDiamondOffer(prize.amount); break;
    case SpinPrize::Kind::DoubleClickUses:
      wallet->SetDoubleClick(SaturatingAdd(wallet->DoubleClick(), prize.amount));
      break;
    case SpinPrize::Kind::AutoClickUses: wallet->SetAutoClick(SaturatingAdd(wallet->AutoClick(), prize.amount)); break;
  }
  GameService* game = GameService::Instance();
  game->_iLuckySpinCount += 1;
  // The count is kept in GameService and stored whole, under a key made from the current UTC time.
  store.SetInt(stored_key::LuckySpinCountKey(DateTime::UtcNow()), game->_iLuckySpinCount);
}

}  // namespace

// Each reward that becomes owed says so in one "rewards owed: " line: where a kill campaign
// aims its kills (scripts/crashloop), and what a player's log shows of a reward under way.
void OweSpinPrize(int prizeId) {
  Store().SetInt(stored_key::kOwedSpinPrize, prizeId);
  log::Info("rewards owed: the lucky spin's prize " + std::to_string(prizeId) + ", until the wheel stops");
}

// The stored key decides whether anything is owed, so a second call after a payment finds no key
// and pays nothing.
std::optional<SpinPrize> PaySpinPrize() {
  KeyValueStore& store = Store();
  if (!store.HasKey(stored_key::kOwedSpinPrize)) return std::nullopt;
  const int id = store.GetInt(stored_key::kOwedSpinPrize, -1);
  std::optional<SpinPrize> prize = SpinPrize::ForId(id);
  store.Batch([&](KeyValueStore& s) {
    // Deleted before the id is judged, so an id that is no prize is reported once and not again at
    // every start. Sharing the batch with the payment keeps a kill from leaving the prize both
    // paid and owed.
    s.DeleteKey(stored_key::kOwedSpinPrize);
    if (prize) PayPrizeNow(s, *prize);
  });
  if (!prize) log::Error("lucky spin: the owed prize id " + std::to_string(id) + " is not 0-7; nothing paid");
  return prize;
}

void OwePaypalOffer(PaypalOffer offer) {
  Store().SetInt(stored_key::kOwedPaypalOffer, static_cast<int>(offer));
  log::Info(std::string("rewards owed: ") + (offer == PaypalOffer::LevelReward ? "the level's" : "the lucky spin's") +
            " PayPal reward, until its panel closes");
}

// Maps the stored number case by case instead of casting it, so a value outside the enum reads as
// None.
PaypalOffer OwedPaypalOffer() {
  switch (Store().GetInt(stored_key::kOwedPaypalOffer, 0)) {
    case 1: return PaypalOffer::LevelReward;
    case 2: return PaypalOffer::SpinPrize;
    default: return PaypalOffer::None;
  }
}

void OweDiamondOffer(int value) { Store().SetInt(stored_key::kOwedDiamondOffer, value); }

int OwedDiamondOffer() { return std::max(0, Store().GetInt(stored_key::kOwedDiamondOffer, 0)); }

void ForgetPaypalOffer() { DeleteIfStored(Store(), stored_key::kOwedPaypalOffer); }
void ForgetDiamondOffer() { DeleteIfStored(Store(), stored_key::kOwedDiamondOffer); }

void ClaimDiamonds(int payout, bool owedOffer) {
  Store().Batch([payout, owedOffer](KeyValueStore& s) {
    // Added to what is already owed, because a second claim can come before the first one's icons
    // land: claims of 20 and 30 leave 50 owed, and each landing then pays its own part.
    s.SetInt(stored_key::kOwedDiamonds, SaturatingAdd(s.GetInt(stored_key::kOwedDiamonds, 0), payout));
    if (owedOffer) DeleteIfStored(s, stored_key::kOwedDiamondOffer);
  });
  log::Info("rewards owed: " + std::to_string(payout) + " claimed diamonds, until their icons land");
}

void ClaimPaypal(float value, bool owedOffer) {
  Store().Batch([value, owedOffer](KeyValueStore& s) {
    s.SetFloat(stored_key::kOwedPaypal, s.GetFloat(stored_key::kOwedPaypal, 0.0f) + value);
    if (owedOffer) DeleteIfStored(s, stored_key::kOwedPaypalOffer);
  });
  log::Info("rewards owed: " + FormatPaypal(value) + " claimed dollars, until their icons land");
}

// Pays at most what the store still owes. With 30 owed, a payout of 20 pays 20 and leaves 10; with
// nothing owed, as after a start has paid it, the same call pays 0 and returns before any write.
void PayClaimedDiamonds(int payout) {
  KeyValueStore& store = Store();
  const int owed = store.GetInt(stored_key::kOwedDiamonds, 0);
  // The inner max keeps the upper bound from falling below 0, which std::clamp requires.
  const int paid = std::clamp(payout, 0, std::max(owed, 0));
  if (paid == 0) return;
  store.Batch([&](KeyValueStore& s) {
    PlayerService::Instance()->AddDiamonds(paid);
    // The rest stays owed for claims whose icons are still under way; the key goes once nothing is
    // left.
    if (owed - paid > 0) s.SetInt(stored_key::kOwedDiamonds, owed - paid);
    else s.DeleteKey(stored_key::kOwedDiamonds);
  });
}

void PayClaimedPaypal(float value) {
  KeyValueStore& store = Store();
  const float owed = store.GetFloat(stored_key::kOwedPaypal, 0.0f);
  const float paid = std::clamp(value, 0.0f, std::max(owed, 0.0f));
  if (paid <= 0) return;
  store.Batch([&](KeyValueStore& s) {
    PlayerService* wallet = PlayerService::Instance();
    wallet->SetPaypalNum(wallet->PaypalNum() + paid);
    // Float subtraction seldom ends at exactly 0. A rest of 0.00005 is below the limit, so the key
    // is deleted and the next start has no crumb to pay.
    if (owed - paid > kDollarDust) s.SetFloat(stored_key::kOwedPaypal, owed - paid);
    else s.DeleteKey(stored_key::kOwedPaypal);
  });
}

// Reads the stored list, appends the cell and writes it back: "4:2,5" and cell 9 give "4:2,5,9".
// The diamond is paid in the same batch, so the list has one entry for each diamond a later start
// may have to take back.
void PickLevelDiamond(int level, int cell) {
  Store().Batch([level, cell](KeyValueStore& s) {
    PickedCells picked = ReadPicked(s.GetString(stored_key::kLevelDiamondCells));
    picked.level = level;  // a replay's pickups join the attempt's: all are paid once
    picked.cells.push_back(cell);
    s.SetString(stored_key::kLevelDiamondCells, WritePicked(picked));
    PlayerService* wallet = PlayerService::Instance();
    wallet->TempLevelDiamondNum += 1;
    wallet->AddDiamonds(1);
  });
}

void ForgetLevelDiamonds() { DeleteIfStored(Store(), stored_key::kLevelDiamondCells); }

void OweDailyDiamonds(int diamonds) {
  // Replaces the stored amount rather than adding to it; 0 or less leaves an amount already owed
  // as it is.
  if (diamonds > 0) Store().SetInt(stored_key::kOwedDailyDiamonds, diamonds);
}

int OwedDailyDiamonds() { return std::max(Store().GetInt(stored_key::kOwedDailyDiamonds, 0), 0); }

// Returns 0 without a write when nothing is owed, so a repeated call can't pay twice.
int PayDailyDiamonds() {
  const int owed = OwedDailyDiamonds();
  if (owed == 0) return 0;
  Store().Batch([owed](KeyValueStore& s) {
    PlayerService::Instance()->AddDiamonds(owed);
    s.DeleteKey(stored_key::kOwedDailyDiamonds);
  });
  return owed;
}

void PayOwedAtStart() {
  KeyValueStore& store = Store();
  const char* owedKeys[] = {stored_key::kOwedDiamonds, stored_key::kOwedPaypal, stored_key::kOwedSpinPrize,
                            stored_key::kLevelDiamondCells, stored_key::kOwedDailyDiamonds};
  // A start with nothing owed writes nothing. Owed panels are not in the list, since they pay
  // nothing until they are claimed.
  if (std::none_of(std::begin(owedKeys), std::end(owedKeys), [&](const char* k) { return store.HasKey(k); })) return;
  store.Batch([&](KeyValueStore& s) {
    // The balances as stored: the main screen loads them into the wallet after this.
    int diamonds = s.GetInt(stored_key::kDiamond, 0);
    if (int owed = s.GetInt(stored_key::kOwedDiamonds, 0); owed > 0) {
      log::Info("rewards paid at the start: " + std::to_string(owed) + " claimed diamonds");
      diamonds = SaturatingAdd(diamonds, owed);
      // The wallet's AddDiamonds would count these as earned; this path goes around the wallet, so
      // it counts them itself.
      play_statistics::CountDiamondsEarned(owed);
    }
    if (int owed = s.GetInt(stored_key::kOwedDailyDiamonds, 0); owed > 0) {
      log::Info("rewards paid at the start: " + std::to_string(owed) + " diamonds of the daily puzzle");
      diamonds = SaturatingAdd(diamonds, owed);
      play_statistics::CountDiamondsEarned(owed);
    }
    // An infinite or NaN amount would spoil the balance for good once added. It is skipped here,
    // and its key is deleted below with the others.
    if (float owed = s.GetFloat(stored_key::kOwedPaypal, 0.0f); owed > 0 && std::isfinite(owed)) {
      log::Info("rewards paid at the start: " + FormatPaypal(owed) + " claimed dollars");
      s.SetFloat(stored_key::kPaypal, s.GetFloat(stored_key::kPaypal, 0.0f) + owed);
    }
    if (s.HasKey(stored_key::kLevelDiamondCells)) {
      // The attempt was cut off: its diamonds go back to their cells, as HOME gives them back.
      const PickedCells picked = ReadPicked(s.GetString(stored_key::kLevelDiamondCells));
      // Comes after the owed diamonds are added, so they can cover the take-back, and never takes
      // the balance below 0: 3 cells against a balance of 2 give back 2.
      const int back = std::min(static_cast<int>(picked.cells.size()), std::max(diamonds, 0));
      log::Info("rewards paid at the start: the unfinished attempt at level " + std::to_string(picked.level) +
                " gives back " + std::to_string(back) + " picked diamonds to its cells");
      diamonds -= back;
      PlayerService::Instance()->TempLevelDiamondNum = 0;
    }
    if (diamonds != s.GetInt(stored_key::kDiamond, 0)) s.SetInt(stored_key::kDiamond, diamonds);
    // Cleared even when the amount was not positive and nothing was paid, so the next start does
    // not find the key again. The same batch holds the new balance, which ties the payment to the
    // clearing.
    DeleteIfStored(s, stored_key::kOwedDiamonds);
    DeleteIfStored(s, stored_key::kOwedPaypal);
    DeleteIfStored(s, stored_key::kOwedDailyDiamonds);
    DeleteIfStored(s, stored_key::kLevelDiamondCells);
    // The boost uses go through the wallet, which the money tree has loaded by now.
    if (PaySpinPrize()) log::Info("rewards paid at the start: the lucky spin's prize");
  });
}

}  // namespace dg::owed_rewards
