// The withdrawal records: how they are saved, loaded at game start and advanced by
// elapsed days and watched videos. A PayPal withdrawal succeeds only if, by the end of
// its eight days, the player has watched at least half as many videos as its dollars.
#include <algorithm>

#include "platform/host/host.h"
#include "platform/log/log.h"
#include "platform/store/key_value_store.h"
#include "platform/time/date_time.h"
#include "services/game_service.h"
#include "services/player_service.h"
#include "services/stored_keys.h"

namespace dg {
namespace {

namespace rec = exchange_record;
constexpr int kNoviceAmount = 1000;
// Videos a PayPal record in "Processing" needs to be loaded at game start.
constexpr int kProcessingVideosAtStart = 100;

// A period of `days` days, counted from the record's creation, has ended.
bool PeriodEnded(DateTime created, int days, DateTime now) {
  return created.AddDays(days).Seconds() <= now.Seconds();
}

void SetState(ExchangeRecordFields& fields, PaypalExchangeState state) {
  fields[rec::kState] = std::string(PaypalExchangeStateName(state));
}

}  // namespace

void GameService::WriteRecords(KeyValueStore& store) {
  store.SetInt(stored_key::kExchangeRecord, static_cast<int>(ExchangeRecord.size()));
  for (size_t i = 0; i < ExchangeRecord.size(); ++i)
    store.SetString(stored_key::ExchangeRecordEntry(static_cast<int>(i)), rec::Join(ExchangeRecord[i]));
}

void GameService::SaveExchangeRecord() {
  // The count and the entries commit as one: a crash never leaves them disagreeing.
  host().Store().Batch([this](KeyValueStore& store) { WriteRecords(store); });
}

void GameService::SetEntryAside(KeyValueStore& store, int index, const std::string& text,
                                const std::string& problem) {
  int aside = store.GetInt(stored_key::kExchangeRecordAside, 0);
  std::string asideKey = stored_key::ExchangeRecordAside(aside);
  store.SetString(asideKey, text);
  store.SetInt(stored_key::kExchangeRecordAside, aside + 1);
  log::Error("withdrawal record \"" + stored_key::ExchangeRecordEntry(index) + "\" is not a well-formed record (" +
             problem + "): left out of the list and kept under \"" + asideKey + "\"");
}

void GameService::ReadExchangeRecord() {
  KeyValueStore& store = host().Store();
  int count = store.GetInt(stored_key::kExchangeRecord, 0);
  log::Info("读取本地提现记录:" + std::to_string(count));
  DateTime now = DateTime::UtcNow();
  // The list is rebuilt from the store, so a second read never doubles a record.
  ExchangeRecord.clear();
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
      if (r->state == PaypalExchangeState::Processing && PeriodEnded(r->created, _iProcessingDays, now)) {
        if (r->type != ExchangeType::Paypal || r->videos >= kProcessingVideosAtStart) {
          r->state = PaypalExchangeState::Pending;
        } else {
          s.SetString(stored_key::ExchangeRecordEntry(i), "");
          continue;
        }
      }
      // Time ran out while the game was closed: paid, whatever the videos.
      if (r->state == PaypalExchangeState::Pending && PeriodEnded(r->created, _iPendingDays, now))
        r->state = PaypalExchangeState::Success;
      if (r->state == PaypalExchangeState::Normal) continue;  // failed withdrawals are dropped
      SetState(fields, r->state);
      ExchangeRecord.push_back(std::move(fields));
    }
    // Rewritten from index 0: dropped records close up.
    WriteRecords(s);
  });
}

void GameService::FailurePayout(int amount) {
  if (amount == kNoviceAmount) {
    host().Store().SetString(stored_key::kNoviceRewardsState, stored_key::kNoviceStateFail);
    return;
  }
  if (PlayerService* wallet = PlayerService::Instance())
    wallet->SetPaypalNum(wallet->PaypalNum() + static_cast<float>(amount));  // the money comes back
}

void GameService::CheckExchangeRecord(bool seeVideo) {
  KeyValueStore& store = host().Store();
  PlayerService* wallet = PlayerService::Instance();
  if (!wallet) return;  // the game is quitting
  DateTime now = DateTime::UtcNow();
  // Indexed afresh after every step: a balance listener may add records.
  for (size_t i = 0; i < ExchangeRecord.size(); ++i) {
    std::string problem;
    auto r = rec::Parse(ExchangeRecord[i], &problem);
    if (!r) {
      log::Error("withdrawal record " + std::to_string(i) + " in the list is not well-formed (" + problem +
                 "): left as it is");
      continue;
    }
    if (r->state == PaypalExchangeState::Success) continue;

    if (r->state == PaypalExchangeState::Processing && PeriodEnded(r->created, _iProcessingDays, now)) {
      if (r->type == ExchangeType::Paypal && wallet->DiamondNum() < r->amount) {
        store.Batch([&](KeyValueStore& s) {
          SetState(ExchangeRecord[i], PaypalExchangeState::Normal);
          WriteRecords(s);
          FailurePayout(r->amount);
        });
        continue;
      }
      store.Batch([&](KeyValueStore& s) {
        wallet->AddDiamonds(-r->amount);
        SetState(ExchangeRecord[i], PaypalExchangeState::Pending);
        WriteRecords(s);
      });
      r->state = PaypalExchangeState::Pending;
    }

    if (r->state != PaypalExchangeState::Pending) continue;
    if (PeriodEnded(r->created, _iPendingDays, now)) {
      if (r->type == ExchangeType::Paypal && r->videos < r->amount / 2) {
        store.Batch([&](KeyValueStore& s) {
          SetState(ExchangeRecord[i], PaypalExchangeState::Normal);
          WriteRecords(s);
          wallet->AddDiamonds(r->amount);
          FailurePayout(r->amount);
        });
        continue;
      }
      store.Batch([&](KeyValueStore& s) {
        SetState(ExchangeRecord[i], PaypalExchangeState::Success);
        WriteRecords(s);
        if (r->amount == kNoviceAmount) s.SetString(stored_key::kNoviceRewardsState, stored_key::kNoviceStateSuccess);
      });
    } else if (seeVideo) {
      // In the list only: it reaches the store with the next save.
      int videos = std::max(r->videos, std::min(r->videos + 1, r->amount / 2));
      ExchangeRecord[i][rec::kVideos] = std::to_string(videos);
      log::Info("广告计数完成");
    }
  }
}

double GameService::GetSubSeconds(int targetIndex, int days) const {
  if (targetIndex < 0 || static_cast<size_t>(targetIndex) >= ExchangeRecord.size()) {
    log::Error("GetSubSeconds: no withdrawal record at index " + std::to_string(targetIndex) + " (there are " +
               std::to_string(ExchangeRecord.size()) + ")");
    return 0;
  }
  const ExchangeRecordFields& fields = ExchangeRecord[static_cast<size_t>(targetIndex)];
  auto created = fields.empty() ? std::nullopt : DateTime::ParseStoredText(fields[rec::kCreated]);
  if (!created) {
    log::Error("GetSubSeconds: withdrawal record " + std::to_string(targetIndex) +
               " has no stored creation time");
    return 0;
  }
  double left = created->AddDays(days).Seconds() - DateTime::UtcNow().Seconds();
  return left > 0 ? left : 0;
}

void GameService::AddExchangeRecord(ExchangeType type, int amount) {
  ExchangeRecord.push_back(rec::Make(DateTime::UtcNow(), type, amount, PaypalExchangeState::Pending, 0));
  SaveExchangeRecord();
}

}  // namespace dg
