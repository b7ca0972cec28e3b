#pragma once
// WithdrawalRecords: the player's withdrawal orders, one record each — the list the redeem
// screens show, how it is saved, loaded at game start and advanced by elapsed days and
// watched videos. How an order ends is decided by services/withdrawal.h, here and on the
// redeem list alike. Stored keys: services/stored_keys.h ("ExchangeRecord…").
//
// Main thread only.
#include <cstddef>
#include <string>
#include <vector>

#include "core/singleton.h"
#include "services/exchange_record.h"
#include "services/exchange_type.h"
#include "services/withdrawal.h"
#include "platform/time/date_time.h"

namespace dg {

class KeyValueStore;

class WithdrawalRecords final : public Singleton<WithdrawalRecords> {
 public:
  // The master copy while the game runs, one five-field array per record, in stored
  // order; every change below is stored before it returns.
  const std::vector<ExchangeRecordFields>& Records() const { return records_; }
  // The list becomes `records` as a save holds them, stored in one batch (no deadline is
  // checked: ReadExchangeRecord does that at the next start).
  void Restore(std::vector<ExchangeRecordFields> records);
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
  //   saved_game::InOneCommit([&] { pay(); records->AddExchangeRecord(t, v); });
  void AddExchangeRecord(ExchangeType type, int amount);

 private:
  // Writes the count and every record in one store batch.
  void SaveExchangeRecord();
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

  std::vector<ExchangeRecordFields> records_;
};

}  // namespace dg
