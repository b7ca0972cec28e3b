#include "account_store.h"

#include "postgres_account_store.h"
#include "sqlite_account_store.h"

namespace dg::accountd {

bool IsPostgresUrl(const std::string& database) {
  return database.rfind("postgresql://", 0) == 0 || database.rfind("postgres://", 0) == 0;
}

std::string DatabaseForDisplay(const std::string& database) {
  if (!IsPostgresUrl(database)) return database;
  std::string shown = database;
  // postgresql://USER:PASSWORD@HOST...: the password between the first ':' of the
  // authority and its '@'.
  const size_t authority = shown.find("://") + 3;
  const size_t at = shown.find('@', authority);
  const size_t slash = shown.find('/', authority);
  if (at != std::string::npos && (slash == std::string::npos || at < slash)) {
    const size_t colon = shown.find(':', authority);
    if (colon != std::string::npos && colon < at) shown.replace(colon + 1, at - colon - 1, "***");
  }
  // ...?password=PASSWORD&...
  for (size_t from = shown.find('?'); from != std::string::npos;) {
    const size_t key = shown.find("password=", from);
    if (key == std::string::npos) break;
    const size_t start = key + 9;
    size_t end = shown.find('&', start);
    if (end == std::string::npos) end = shown.size();
    shown.replace(start, end - start, "***");
    from = start + 3;
  }
  return shown;
}

std::unique_ptr<AccountStore> AccountStore::Open(const std::string& database, std::string* error,
                                                 const StoreOptions& options) {
  if (IsPostgresUrl(database)) return PostgresAccountStore::Open(database, error, options);
  return SqliteAccountStore::Open(database, error, options);
}

}  // namespace dg::accountd
