#pragma once
// The embedded engine: one SQLite file in WAL mode, a connection per thread at work (from
// the shared pool), statements prepared once per connection.
#include <memory>
#include <mutex>
#include <string>

#include "sql_account_store.h"

namespace dg::accountd {

class SqliteAccountStore final : public SqlAccountStore {
 public:
  static std::unique_ptr<AccountStore> Open(const std::string& path, std::string* error, const StoreOptions& options);

 private:
  SqliteAccountStore(const std::string& path, const StoreOptions& options);
  std::unique_ptr<SqlConnection> Connect(std::string* error) override;
  bool BeginSchemaChange(SqlConnection& connection) override;
  std::optional<int64_t> EarlierVersion(SqlConnection& connection) override;
  bool RecordVersion(SqlConnection& connection, int64_t version) override;

  // SQLite lets one writer at a time at the file, and one that finds it taken sleeps in
  // steps of a millisecond and more (busy_timeout), longer than a whole login: this
  // process's transactions take turns here first (other processes on the same file still
  // meet busy_timeout).
  std::unique_lock<std::mutex> TransactionTurn() override { return std::unique_lock(writer_); }

  std::string path_;
  std::mutex writer_;
};

}  // namespace dg::accountd
