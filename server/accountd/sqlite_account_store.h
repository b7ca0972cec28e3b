#pragma once
// The embedded engine: one SQLite file in WAL mode, a connection per thread at work (from
// the shared pool), statements prepared once per connection.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "sql_account_store.h"

struct sqlite3;

namespace dg::accountd {

class SqliteAccountStore final : public SqlAccountStore {
 public:
  static std::unique_ptr<AccountStore> Open(const std::string& path, std::string* error, const StoreOptions& options);
  ~SqliteAccountStore() override;

 private:
  SqliteAccountStore(const std::string& path, const StoreOptions& options);
  // False with `error` when the file at `path` is there but not whole.
  static bool CheckIntact(const std::string& path, std::string* error);
  std::unique_ptr<SqlConnection> Connect(std::string* error) override;
  bool BeginSchemaChange(SqlConnection& connection) override;
  std::optional<int64_t> EarlierVersion(SqlConnection& connection) override;
  bool RecordVersion(SqlConnection& connection, int64_t version) override;
  std::string ExtraMigration(size_t version) const override;

  // SQLite lets one writer at a time at the file, and one that finds it taken sleeps in
  // steps of a millisecond and more (busy_timeout), longer than a whole login: this
  // process's transactions take turns here first (other processes on the same file still
  // meet busy_timeout).
  std::unique_lock<std::mutex> TransactionTurn() override { return std::unique_lock(writer_); }
  // One writer at a time: the transactions that queued behind the one writing go in
  // together, sharing one BEGIN, one COMMIT and one write of each page they change.
  size_t GroupCommitLimit() const override { return 64; }

  // Checkpoints run on a thread of their own, never inside a request's COMMIT: with
  // synchronous=NORMAL a checkpoint syncs the file, which a login would otherwise wait out
  // while holding the write lock. The request connections only report the WAL's size.
  static int OnWalCommit(void* store, sqlite3* db, const char* name, int walFrames);
  void RunCheckpointer();
  void Checkpoint(sqlite3*& db);

  std::string path_;
  std::mutex writer_;

  int64_t checkpointPages_;
  std::function<void(int, int)> checkpointedHook_;
  std::mutex checkpointMutex_;
  std::condition_variable checkpointWake_;
  bool checkpointDue_ = false;        // the WAL passed checkpointPages_
  std::atomic<bool> written_{false};  // something was committed since the last checkpoint
  bool stopCheckpointer_ = false;
  std::thread checkpointer_;
};

}  // namespace dg::accountd
