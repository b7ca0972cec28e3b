#include "sqlite_account_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <filesystem>

namespace dg::accountd {
namespace {

// One process serves a file: SQLite's "unix-excl" files lock the whole file for this process
// on first use (the process's own connections still take turns among themselves) and keep
// the WAL index in this process's memory. The usual WAL index is a file (-shm) mapped into
// memory, and a mapping whose file can no longer be written or was cut short ends the
// process with SIGBUS at the next access, with no line in the log; in memory, a write that
// fails is an error SQLite reports, which the request answers with 1500.
constexpr const char* kOneProcessFiles = "unix-excl";

class SqliteConnection final : public SqlConnection {
 public:
  explicit SqliteConnection(sqlite3* db) : db_(db) {}
  ~SqliteConnection() override {
    for (sqlite3_stmt* statement : statements_) sqlite3_finalize(statement);
    for (sqlite3_stmt* statement : control_) sqlite3_finalize(statement);
    sqlite3_close(db_);
  }
  SqliteConnection(const SqliteConnection&) = delete;
  SqliteConnection& operator=(const SqliteConnection&) = delete;

  SqlResult Run(Sql which, const std::vector<SqlArg>& args) override {
    SqlResult result;
    sqlite3_stmt*& statement = statements_[static_cast<size_t>(which)];
    // The one statement whose text differs: the clock, which SQLite reads its own way.
    const char* text = which == Sql::DatabaseNow ? "SELECT CAST(strftime('%s', 'now') AS INTEGER)" : SqlText(which);
    if (statement == nullptr &&
        sqlite3_prepare_v3(db_, text, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) {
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

  bool Exec(const std::string& script) override {
    return Check(sqlite3_exec(db_, script.c_str(), nullptr, nullptr, nullptr));
  }
  // IMMEDIATE takes the write lock at BEGIN: a transaction that read first and then
  // wanted to write could otherwise fail at once when another connection wrote meanwhile.
  bool Begin() override { return Step(Control::Begin); }
  bool Commit() override { return Step(Control::Commit); }
  void Rollback() override {
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  bool Savepoint() override { return Step(Control::Savepoint); }
  bool ReleaseSavepoint() override { return Step(Control::Release); }
  bool UndoSavepoint() override { return Step(Control::Undo) && ReleaseSavepoint(); }
  bool TransactionOpen() override { return sqlite3_get_autocommit(db_) == 0; }
  std::string Error() const override { return error_; }
  bool Broken() const override { return false; }

  std::optional<int64_t> UserVersion() {
    sqlite3_stmt* statement = nullptr;
    std::optional<int64_t> version;
    if (sqlite3_prepare_v2(db_, "PRAGMA user_version", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
      version = sqlite3_column_int64(statement, 0);
    } else {
      error_ = Reason();
    }
    sqlite3_finalize(statement);
    return version;
  }

 private:
  bool Check(int rc) {
    if (rc != SQLITE_OK) error_ = Reason();
    return rc == SQLITE_OK;
  }
  // SQLite's message, with what failed when it was the file: "disk I/O error" alone does
  // not tell a write that a full or read-only disk refused from a damaged read.
  std::string Reason() const {
    std::string reason = sqlite3_errmsg(db_);
    const char* what = nullptr;
    switch (sqlite3_extended_errcode(db_)) {
      case SQLITE_IOERR_WRITE: what = "a write to the file failed"; break;
      case SQLITE_IOERR_FSYNC:
      case SQLITE_IOERR_DIR_FSYNC: what = "the file could not be flushed to disk"; break;
      case SQLITE_IOERR_TRUNCATE: what = "the file could not be cut to size"; break;
      case SQLITE_IOERR_READ:
      case SQLITE_IOERR_SHORT_READ: what = "a read from the file failed"; break;
      default: break;
    }
    if (what == nullptr) return reason;
    const int system = sqlite3_system_errno(db_);
    return reason + " (" + what + (system != 0 ? std::string(": ") + std::strerror(system) : std::string()) + ")";
  }
  // The statements that begin, end and divide a transaction: every batch runs them, so they
  // are prepared once, like the requests' statements.
  enum class Control : size_t { Begin, Commit, Savepoint, Release, Undo, Count };
  static const char* ControlText(Control which) {
    static constexpr std::array<const char*, static_cast<size_t>(Control::Count)> texts = {
        "BEGIN IMMEDIATE", "COMMIT", "SAVEPOINT member", "RELEASE SAVEPOINT member", "ROLLBACK TO SAVEPOINT member"};
    return texts[static_cast<size_t>(which)];
  }
  bool Step(Control which) {
    sqlite3_stmt*& statement = control_[static_cast<size_t>(which)];
    if (statement == nullptr &&
        sqlite3_prepare_v3(db_, ControlText(which), -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) {
      return Check(SQLITE_ERROR);
    }
    const int rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    return Check(rc == SQLITE_DONE ? SQLITE_OK : rc);
  }
  SqlResult& Failed(SqlResult& result) {
    error_ = Reason();
    result.ok = false;
    result.rows.clear();
    return result;
  }

  sqlite3* db_;
  std::array<sqlite3_stmt*, static_cast<size_t>(Sql::Count)> statements_{};
  std::array<sqlite3_stmt*, static_cast<size_t>(Control::Count)> control_{};
  std::string error_;
};

}  // namespace

SqliteAccountStore::SqliteAccountStore(const std::string& path, const StoreOptions& options)
    // An operator's change from another process is seen by the very next login: reading
    // the change counter is a page already in memory.
    : SqlAccountStore(path, options, 0),
      path_(path),
      checkpointPages_(std::max<int64_t>(1, options.checkpointPages)),
      checkpointedHook_(options.checkpointed) {
  checkpointer_ = std::thread([this] { RunCheckpointer(); });
}

SqliteAccountStore::~SqliteAccountStore() {
  StopMaintenance();
  {
    std::lock_guard lock(checkpointMutex_);
    stopCheckpointer_ = true;
  }
  checkpointWake_.notify_all();
  checkpointer_.join();
}

int SqliteAccountStore::OnWalCommit(void* store, sqlite3*, const char*, int walFrames) {
  auto& self = *static_cast<SqliteAccountStore*>(store);
  // Every commit passes here: the lock is taken only to wake the checkpointer, or the first
  // time after a checkpoint.
  const bool due = walFrames >= self.checkpointPages_;
  if (!due && self.written_.load(std::memory_order_relaxed)) return SQLITE_OK;
  {
    std::lock_guard lock(self.checkpointMutex_);
    self.written_ = true;
    if (!due || self.checkpointDue_) return SQLITE_OK;
    self.checkpointDue_ = true;
  }
  self.checkpointWake_.notify_one();
  return SQLITE_OK;
}

void SqliteAccountStore::RunCheckpointer() {
  // A few times a second whatever was written is checkpointed too, so a quiet server's WAL
  // does not wait for the next burst.
  constexpr auto kEvery = std::chrono::milliseconds(250);
  sqlite3* db = nullptr;
  std::unique_lock lock(checkpointMutex_);
  while (!stopCheckpointer_) {
    checkpointWake_.wait_for(lock, kEvery, [&] { return stopCheckpointer_ || checkpointDue_; });
    if (stopCheckpointer_ || !written_) continue;
    checkpointDue_ = false;
    written_ = false;
    lock.unlock();
    Checkpoint(db);
    lock.lock();
  }
  lock.unlock();
  sqlite3_close(db);
}

void SqliteAccountStore::Checkpoint(sqlite3*& db) {
  if (db == nullptr) {
    // A connection finds the file in WAL mode only once it has read it; until then a
    // checkpoint does nothing.
    if (sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, kOneProcessFiles) !=
            SQLITE_OK ||
        sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK) {
      sqlite3_close(db);
      db = nullptr;
      return;
    }
  }
  int walFrames = 0;
  int checkpointed = 0;
  // PASSIVE waits for nobody: requests keep writing and reading while it copies.
  if (sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &walFrames, &checkpointed) != SQLITE_OK) {
    return;
  }
  // The WAL starts again from its beginning only once a checkpoint has copied all of it,
  // and logins writing all the while may keep one from ever catching up, so the WAL would
  // grow for ever. Past twice the usual size the rest is copied while this process's
  // writers wait for their turn (they write nothing meanwhile); the next writer starts the
  // WAL again.
  // Other processes on the file do not take our turn: when they outran it too, the
  // checkpointer waits for the file's writers and readers (RESTART) once the WAL is twice
  // as long again.
  if (walFrames >= 2 * checkpointPages_ && checkpointed < walFrames) {
    const std::unique_lock<std::mutex> turn = TransactionTurn();
    sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &walFrames, &checkpointed);
    if (walFrames >= 4 * checkpointPages_ && checkpointed < walFrames) {
      sqlite3_busy_timeout(db, 1000);
      sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_RESTART, &walFrames, &checkpointed);
      sqlite3_busy_timeout(db, 0);
    }
  }
  if (checkpointedHook_) checkpointedHook_(walFrames, checkpointed);
}

std::unique_ptr<AccountStore> SqliteAccountStore::Open(const std::string& path, std::string* error,
                                                       const StoreOptions& options) {
  // A damaged file is found before anything is served from it: every request on the
  // accounts it damaged would otherwise fail for good, with nothing in the log to say why.
  if (!CheckIntact(path, error)) return nullptr;
  std::unique_ptr<SqliteAccountStore> store(new SqliteAccountStore(path, options));
  if (!store->Start(error, false)) return nullptr;
  return store;
}

bool SqliteAccountStore::CheckIntact(const std::string& path, std::string* error) {
  if (!std::filesystem::exists(path)) return true;  // a new file is made whole
  sqlite3* db = nullptr;
  std::string verdict;
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, kOneProcessFiles);
  if (rc == SQLITE_OK) {
    sqlite3_busy_timeout(db, 5000);
    // quick_check reads every page and checks what can be checked without the indexes'
    // contents: the pages, their links and the records, in a fraction of integrity_check's time.
    rc = sqlite3_exec(
        db, "PRAGMA quick_check(5)",
        [](void* out, int, char** values, char**) {
          auto& text = *static_cast<std::string*>(out);
          if (!text.empty()) text += "; ";
          text += values[0] != nullptr ? values[0] : "";
          return 0;
        },
        &verdict, nullptr);
    if (rc != SQLITE_OK) verdict = sqlite3_errmsg(db);
  }
  sqlite3_close(db);
  // Another process holds the file (every server holds its own alone): said at once, rather
  // than after the opening's own wait.
  if (rc == SQLITE_BUSY) {
    if (error != nullptr) {
      *error = "database " + path + " is held by another process (a server already running on it?): " + verdict;
    }
    return false;
  }
  // A file that cannot be opened is not known to be damaged: the usual opening says what is
  // wrong with it.
  const bool damaged = (rc == SQLITE_OK && verdict != "ok") || rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB;
  if (!damaged) return true;
  if (error != nullptr) {
    *error = "database " + path + " is damaged (" + verdict +
             "): the server does not start on it; restore the file from a backup, or move it away to start "
             "with no accounts";
  }
  return false;
}

std::unique_ptr<SqlConnection> SqliteAccountStore::Connect(std::string* error) {
  sqlite3* db = nullptr;
  // Each connection is used by one thread at a time (the pool hands it out), so SQLite's
  // own per-connection mutex is not needed.
  const int rc = sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                 kOneProcessFiles);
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
  // lose the last transactions, never corrupt the file. Another process holding the file
  // (a server already on it) is waited for as long as busy_timeout, then named.
  const int journal =
      sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
  if (journal != SQLITE_OK) {
    return fail(journal == SQLITE_BUSY ? "held by another process (a server already running on it?)"
                                       : "cannot set the journal mode");
  }
  if (!connectionSetup().empty() &&
      sqlite3_exec(db, connectionSetup().c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
    return fail("cannot set the connection up");
  }
  // In place of the automatic checkpoint (which this replaces): commits only tell the
  // checkpointer how long the WAL has grown.
  sqlite3_wal_hook(db, &SqliteAccountStore::OnWalCommit, this);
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

std::string SqliteAccountStore::ExtraMigration(size_t version) const {
  // Every signed login inserts its sign. A table with a rowid keeps the rows in one B-tree
  // and the (route, sign) key in another, so an insert wrote three trees with the expiry
  // index; keyed by (route, sign) alone the row lives in its key's tree: one B-tree and
  // one page write fewer a login. SQLite cannot change that of a table in place, so the
  // signs move to a new table (in the schema's transaction: all of it or nothing).
  if (version != 4) return {};
  return "CREATE TABLE used_signs_by_key ("
         "  route TEXT NOT NULL,"
         "  sign TEXT NOT NULL,"
         "  expires_at BIGINT NOT NULL,"
         "  PRIMARY KEY (route, sign)) WITHOUT ROWID;"
         "INSERT INTO used_signs_by_key (route, sign, expires_at) SELECT route, sign, expires_at FROM used_signs;"
         "DROP TABLE used_signs;"
         "ALTER TABLE used_signs_by_key RENAME TO used_signs;"
         "CREATE INDEX used_signs_by_expiry ON used_signs (expires_at);";
}

bool SqliteAccountStore::RecordVersion(SqlConnection& connection, int64_t version) {
  // Kept in step, so that an older server refuses a file that is newer than it.
  return connection.Exec("PRAGMA user_version = " + std::to_string(version));
}

}  // namespace dg::accountd
