#pragma once
// The shared engine: a PostgreSQL database (libpq) that any number of server instances
// use at once, named in the settings by a URL postgresql://USER@HOST:PORT/DB.
#include <memory>
#include <string>

#include "sql_account_store.h"

namespace dg::accountd {

class PostgresAccountStore final : public SqlAccountStore {
 public:
  static std::unique_ptr<AccountStore> Open(const std::string& url, std::string* error, const StoreOptions& options);
  ~PostgresAccountStore() override;

 private:
  PostgresAccountStore(const std::string& url, const StoreOptions& options);
  std::unique_ptr<SqlConnection> Connect(std::string* error) override;
  bool BeginSchemaChange(SqlConnection& connection) override;
  bool LogsInWithOneStatement() const override { return true; }
  std::string ExtraMigration(size_t version) const override;

  std::string url_;
};

}  // namespace dg::accountd
