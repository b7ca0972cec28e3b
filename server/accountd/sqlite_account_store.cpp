#include "sqlite_account_store.h"

#include <sqlite3.h>

#include <array>

namespace dg::accountd {
namespace {

class SqliteConnection final : public SqlConnection {
 public:
  explicit SqliteConnection(sqlite3* db) : db_(db) {}
  ~SqliteConnection() override {
    for (sqlite3_stmt* statement : statements_) sqlite3_finalize(statement);
    sqlite3_close(db_);
  }
  SqliteConnection(const SqliteConnection&) = delete;
  SqliteConnection& operator=(const SqliteConnection&) = delete;

  SqlResult Run(Sql which, const std::vector<SqlArg>& args) override {
    SqlResult result;
    sqlite3_stmt*& statement = statements_[static_cast<size_t>(which)];
    if (statement == nullptr && sqlite3_prepare_v3(db_, SqlText(which), -1, SQLITE_PREPARE_PERSISTENT, &statement,
                                                   nullptr) != SQLITE_OK) {
      return Failed(result);
    }
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    for (size_t i = 0; i < args.size(); ++i) {
      const int index = static_cast<int>(i) + 1;
      const int rc = std::holds_alternative<int64_t>(args[i])
                         ? sqlite3_bind_int64(statement, index, std::get<int64_t>(args[i]))
                         : sqlite3_bind_text(statement, index, std::get<std::string>(args[i]).data(),
                                             static_cast<int>(std::get<std::string>(args[i]).size()), SQLITE_TRANSIENT);
      if (rc != SQLITE_OK) return Failed(result);
    }
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
      auto& row = result.rows.emplace_back();
      for (int column = 0; column < sqlite3_column_count(statement); ++column) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        row.emplace_back(text == nullptr ? "" : std::string(text, sqlite3_column_bytes(statement, column)));
      }
    }
    if (rc != SQLITE_DONE) return Failed(result);
    result.changed = sqlite3_changes(db_);
    result.ok = true;
    sqlite3_reset(statement);
    return result;
  }

  bool Exec(const std::string& script) override { return Check(sqlite3_exec(db_, script.c_str(), nullptr, nullptr, nullptr)); }
  // IMMEDIATE takes the write lock at BEGIN: a transaction that read first and then
  // wanted to write could otherwise fail at once when another connection wrote meanwhile.
  bool Begin() override { return Exec("BEGIN IMMEDIATE"); }
  bool Commit() override { return Exec("COMMIT"); }
  void Rollback() override {
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  std::string Error() const override { return error_; }
  bool Broken() const override { return false; }

  std::optional<int64_t> UserVersion() {
    sqlite3_stmt* statement = nullptr;
    std::optional<int64_t> version;
    if (sqlite3_prepare_v2(db_, "PRAGMA user_version", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
      version = sqlite3_column_int64(statement, 0);
    } else {
      error_ = sqlite3_errmsg(db_);
    }
    sqlite3_finalize(statement);
    return version;
  }

 private:
  bool Check(int rc) {
    if (rc != SQLITE_OK) error_ = sqlite3_errmsg(db_);
    return rc == SQLITE_OK;
  }
  SqlResult& Failed(SqlResult& result) {
    error_ = sqlite3_errmsg(db_);
    result.ok = false;
    result.rows.clear();
    return result;
  }

  sqlite3* db_;
  std::array<sqlite3_stmt*, static_cast<size_t>(Sql::Count)> statements_{};
  std::string error_;
};

}  // namespace

SqliteAccountStore::SqliteAccountStore(const std::string& path, const StoreOptions& options)
    // An operator's change from another process is seen by the very next login: reading
    // the change counter is a page already in memory.
    : SqlAccountStore(path, options, 0), path_(path) {}

std::unique_ptr<AccountStore> SqliteAccountStore::Open(const std::string& path, std::string* error,
                                                       const StoreOptions& options) {
  std::unique_ptr<SqliteAccountStore> store(new SqliteAccountStore(path, options));
  if (!store->Migrate(error)) return nullptr;
  return store;
}

std::unique_ptr<SqlConnection> SqliteAccountStore::Connect(std::string* error) {
  sqlite3* db = nullptr;
  // Each connection is used by one thread at a time (the pool hands it out), so SQLite's
  // own per-connection mutex is not needed.
  const int rc = sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                 nullptr);
  auto fail = [&](const std::string& what) -> std::unique_ptr<SqlConnection> {
    if (error != nullptr) {
      *error = "database " + path_ + ": " + what + ": " + (db != nullptr ? sqlite3_errmsg(db) : "out of memory");
    }
    sqlite3_close(db);
    return nullptr;
  };
  if (rc != SQLITE_OK) return fail("cannot open");
  sqlite3_busy_timeout(db, 5000);
  // WAL with synchronous=NORMAL: a commit is durable against a crash of the server (the
  // only failure a login must survive) without an fsync per transaction; power loss may
  // lose the last transactions, never corrupt the file.
  // Turning a new file to WAL takes its exclusive lock, and SQLite does not wait for that
  // one (busy_timeout): servers opening a new file at once take turns here instead.
  int journal = SQLITE_BUSY;
  for (int attempt = 0; attempt < 500 && (journal == SQLITE_BUSY || journal == SQLITE_LOCKED); ++attempt) {
    if (attempt > 0) sqlite3_sleep(10);
    journal = sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
  }
  if (journal != SQLITE_OK) return fail("cannot set the journal mode");
  if (!connectionSetup().empty() &&
      sqlite3_exec(db, connectionSetup().c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
    return fail("cannot set the connection up");
  }
  return std::make_unique<SqliteConnection>(db);
}

bool SqliteAccountStore::BeginSchemaChange(SqlConnection& connection) {
  // One transaction, so two processes opening a new file at once cannot both migrate it.
  return connection.Begin();
}

std::optional<int64_t> SqliteAccountStore::EarlierVersion(SqlConnection& connection) {
  // Files written before the schema_version table kept their version here only.
  return static_cast<SqliteConnection&>(connection).UserVersion();
}

bool SqliteAccountStore::RecordVersion(SqlConnection& connection, int64_t version) {
  // Kept in step, so that an older server refuses a file that is newer than it.
  return connection.Exec("PRAGMA user_version = " + std::to_string(version));
}

}  // namespace dg::accountd
