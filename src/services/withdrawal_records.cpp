#include "services/withdrawal_records.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/host/host.h"
#include "platform/log/log.h"
#include "platform/drivers/store/key_value_store.h"
#include "platform/time/date_time.h"
#include "services/player_service.h"
#include "services/stored_keys.h"
#include "services/withdrawal.h"

namespace dg {
namespace {

namespace rec = exchange_record;

// A period of `days` days, counted from the record's creation, has ended.
bool PeriodEnded(DateTime created, int days, DateTime now) { return created.AddDays(days).Seconds() <= now.Seconds(); }

void SetState(ExchangeRecordFields& fields, PaypalExchangeState state) {
  fields[rec::kState] = std::string(PaypalExchangeStateName(state));
}

}  // namespace

void WithdrawalRecords::WriteRecords(KeyValueStore& store) {
  store.SetInt(stored_key::kExchangeRecord, static_cast<int>(records_.size()));
  for (size_t i = 0; i < records_.size(); ++i)
    store.SetString(stored_key::ExchangeRecordEntry(static_cast<int>(i)), rec::Join(records_[i]));
}

void WithdrawalRecords::SaveExchangeRecord() {
  // The count and the entries commit as one: a crash never leaves them disagreeing.
  host().Store().Batch([this](KeyValueStore& store) { WriteRecords(store); });
}

void WithdrawalRecords::SetEntryAside(KeyValueStore& store, int index, const std::string& text,
                                      const std::string& problem) {
  int aside = store.GetInt(stored_key::kExchangeRecordAside, 0);
  std::string asideKey = stored_key::ExchangeRecordAside(aside);
  store.SetString(asideKey, text);
  store.SetInt(stored_key::kExchangeRecordAside, aside + 1);
  log::Error("withdrawal record \"" + stored_key::ExchangeRecordEntry(index) + "\" is not a well-formed record (" +
             problem + "): left out of the list and kept under \"" + asideKey + "\"");
}

void WithdrawalRecords::Restore(std::vector<ExchangeRecordFields> records) {
  records_ = std::move(records);
  SaveExchangeRecord();
}

void WithdrawalRecords::ReadExchangeRecord() {
  KeyValueStore& store = host().Store();
  int count = store.GetInt(stored_key::kExchangeRecord, 0);
  log::Info("withdrawal records in the save: " + std::to_string(count));
  DateTime now = DateTime::UtcNow();
  // The list is rebuilt from the store, so a second read never doubles a record.
  records_.clear();
  store.Batch([&](KeyValueStore& s) {
    for (int i = 0; i < count; ++i) {
      std::string text = s.GetString(stored_key::ExchangeRecordEntry(i));
      if (text.empty()) {
        log::Warning("withdrawal record \"" + stored_key::ExchangeRecordEntry(i) + "\" is empty: skipped");
        continue;
      }
      ExchangeRecordFields fields = rec::Split(text);
      std::string problem;
      auto r = rec::Parse(fields, &problem);
      if (!r) {
        SetEntryAside(s, i, text, problem);
        continue;
      }
      if (r->state == PaypalExchangeState::Normal) continue;  // failed withdrawals are dropped
      records_.push_back(std::move(fields));
    }
    // Time ran out while the game was closed: decided by the same rules as in play, and
    // saved with what it takes or gives back. A failed order stays listed as "Normal"
    // until the next start.
    for (size_t i = 0; i < records_.size(); ++i)
      if (auto r = rec::Parse(records_[i])) Advance(i, *r, now, /*walletLoaded=*/false);
    // Rewritten from index 0: dropped records close up.
    WriteRecords(s);
  });
}

PaypalExchangeState WithdrawalRecords::Advance(size_t index, const rec::Parsed& order, DateTime now,
                                               bool walletLoaded) {
  PaypalExchangeState state = order.state;
  if (state == PaypalExchangeState::Processing && PeriodEnded(order.created, withdrawal::kProcessingDays, now))
    state = EndProcessing(index, walletLoaded);
  if (state == PaypalExchangeState::Pending && PeriodEnded(order.created, withdrawal::PendingDays(order), now))
    state = EndWait(index, walletLoaded);
  return state;
}

void WithdrawalRecords::Credit(const withdrawal::Amount& amount, bool walletLoaded) {
  PlayerService* wallet = PlayerService::Instance();
  if (!wallet) return;  // the game is quitting
  KeyValueStore& store = host().Store();
  // At game start the main screen has not loaded the balances into the wallet yet: the
  // store holds them, and the main screen will load what is credited here.
  if (amount.currency == withdrawal::Currency::Dollars) {
    const float base = walletLoaded ? wallet->PaypalNum() : store.GetFloat(stored_key::kPaypal, 0.0f);
    wallet->SetPaypalNum(base + static_cast<float>(amount.value));
  } else {
    const int base = walletLoaded ? wallet->DiamondNum() : store.GetInt(stored_key::kDiamond, 0);
    wallet->SetDiamondNum(SaturatingAdd(base, amount.value));
  }
}

void WithdrawalRecords::FailOrder(size_t index, const rec::Parsed& order, bool walletLoaded) {
  // The failed state and what it gives back commit together: never twice, never lost.
  host().Store().Batch([&](KeyValueStore& s) {
    SetState(records_[index], PaypalExchangeState::Normal);
    WriteRecords(s);
    Credit(withdrawal::Refund(order), walletLoaded);
    if (withdrawal::IsNovice(order)) s.SetString(stored_key::kNoviceRewardsState, stored_key::kNoviceStateFail);
  });
}

PaypalExchangeState WithdrawalRecords::EndWait(size_t index, bool walletLoaded) {
  auto order = index < records_.size() ? rec::Parse(records_[index]) : std::nullopt;
  if (!order) return PaypalExchangeState::Normal;
  const PaypalExchangeState outcome = withdrawal::EndOfWait(*order);
  if (outcome == PaypalExchangeState::Normal) {
    FailOrder(index, *order, walletLoaded);
    return outcome;
  }
  host().Store().Batch([&](KeyValueStore& s) {
    SetState(records_[index], outcome);
    WriteRecords(s);
    if (withdrawal::IsNovice(*order)) s.SetString(stored_key::kNoviceRewardsState, stored_key::kNoviceStateSuccess);
  });
  return outcome;
}

PaypalExchangeState WithdrawalRecords::EndProcessing(size_t index, bool walletLoaded) {
  PlayerService* wallet = PlayerService::Instance();
  auto order = index < records_.size() ? rec::Parse(records_[index]) : std::nullopt;
  if (!order || !wallet) return PaypalExchangeState::Processing;
  const int diamonds = walletLoaded ? wallet->DiamondNum() : host().Store().GetInt(stored_key::kDiamond, 0);
  if (withdrawal::EndOfProcessing(*order, diamonds) == PaypalExchangeState::Normal) {
    FailOrder(index, *order, walletLoaded);
    return PaypalExchangeState::Normal;
  }
  // The diamonds and the order's next state commit together.
  host().Store().Batch([&](KeyValueStore& s) {
    Credit({withdrawal::Currency::Diamonds, -order->amount}, walletLoaded);
    SetState(records_[index], PaypalExchangeState::Pending);
    WriteRecords(s);
  });
  return PaypalExchangeState::Pending;
}

void WithdrawalRecords::CheckExchangeRecord(bool seeVideo) {
  if (!PlayerService::Instance()) return;  // the game is quitting
  DateTime now = DateTime::UtcNow();
  // One batch for the whole check: every state change with its balance change, and each
  // counted video, are stored before this returns.
  host().Store().Batch([&](KeyValueStore& store) {
    bool counted = false;
    // Indexed afresh after every step: a balance listener may add records.
    for (size_t i = 0; i < records_.size(); ++i) {
      std::string problem;
      auto r = rec::Parse(records_[i], &problem);
      if (!r) {
        log::Error("withdrawal record " + std::to_string(i) + " in the list is not well-formed (" + problem +
                   "): left as it is");
        continue;
      }
      if (r->state == PaypalExchangeState::Success) continue;
      if (Advance(i, *r, now, /*walletLoaded=*/true) != PaypalExchangeState::Pending || !seeVideo) continue;
      // Still waiting: the video counts toward it.
      r = rec::Parse(records_[i]);
      int videos = std::max(r->videos, std::min(r->videos + 1, withdrawal::VideosNeeded(r->amount)));
      records_[i][rec::kVideos] = std::to_string(videos);
      counted = true;
      log::Info("withdrawal record " + std::to_string(i) + ": a watched video counted");
    }
    // A counted video is kept at once: a restart never forgets it.
    if (counted) WriteRecords(store);
  });
}

double WithdrawalRecords::GetSubSeconds(int targetIndex, int days) const {
  if (targetIndex < 0 || static_cast<size_t>(targetIndex) >= records_.size()) {
    log::Error("GetSubSeconds: no withdrawal record at index " + std::to_string(targetIndex) + " (there are " +
               std::to_string(records_.size()) + ")");
    return 0;
  }
  const ExchangeRecordFields& fields = records_[static_cast<size_t>(targetIndex)];
  auto created = fields.empty() ? std::nullopt : DateTime::ParseStoredText(fields[rec::kCreated]);
  if (!created) {
    log::Error("GetSubSeconds: withdrawal record " + std::to_string(targetIndex) + " has no stored creation time");
    return 0;
  }
  double left = created->AddDays(days).Seconds() - DateTime::UtcNow().Seconds();
  return left > 0 ? left : 0;
}

void WithdrawalRecords::AddExchangeRecord(ExchangeType type, int amount) {
  records_.push_back(rec::Make(DateTime::UtcNow(), type, amount, PaypalExchangeState::Pending, 0));
  SaveExchangeRecord();
}

}  // namespace dg
