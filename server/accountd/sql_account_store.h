#pragma once
// What both storage engines share: the statements (one text each, which SQLite and
// PostgreSQL both read), the schema and its migrations, the transactions of each request,
// the pool of connections and the switches kept in memory. An engine supplies only its
// connection (SqliteAccountStore, PostgresAccountStore).
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "account_store.h"

namespace dg::accountd {

// Every statement a request runs, prepared once per connection and kept.
enum class Sql : int {
  InsertAccount,
  FindAccount,
  CountLogin,
  CountUserInfo,
  SetBlackListed,
  ClaimSign,
  PruneSigns,
  ReadSerial,
  ReadSwitches,
  UpsertSwitch,
  BumpSerial,
  SchemaVersion,
  // A signed login as one statement of its own: the sign claimed, the login counted and the
  // account answered, or nothing written. An engine that reads it says so
  // (LogsInWithOneStatement); SQLite does not.
  ClaimAndCountLogin,
  // The database's clock, in Unix seconds. Its text here is PostgreSQL's; SQLite has its own.
  DatabaseNow,
  Count,
};

// Parameters are always bound, never written into the statement's text.
using SqlArg = std::variant<int64_t, std::string>;

struct SqlResult {
  bool ok = false;
  std::vector<std::vector<std::string>> rows;  // every column as text; NULL as ""
  int64_t changed = 0;                         // rows written
};

// One connection, used by one thread at a time.
class SqlConnection {
 public:
  virtual ~SqlConnection() = default;
  virtual SqlResult Run(Sql statement, const std::vector<SqlArg>& args) = 0;
  // Our own statements without parameters (the schema), several at once.
  virtual bool Exec(const std::string& script) = 0;
  // A transaction that will write; the engine takes its write lock at once where it has one.
  virtual bool Begin() = 0;
  virtual bool Commit() = 0;
  virtual void Rollback() = 0;
  // One part of a transaction that can be undone alone (the members of a batch): begun,
  // kept (released into the transaction), or undone (the transaction goes on without it).
  virtual bool Savepoint() { return Exec("SAVEPOINT member"); }
  virtual bool ReleaseSavepoint() { return Exec("RELEASE SAVEPOINT member"); }
  virtual bool UndoSavepoint() { return Exec("ROLLBACK TO SAVEPOINT member; RELEASE SAVEPOINT member"); }
  // False when the engine ended the transaction itself after a failure (SQLite does on a
  // full disk or an I/O error): what was done in it so far is gone.
  virtual bool TransactionOpen() { return true; }
  virtual std::string Error() const = 0;
  // The connection is lost (the server went away), or its server can no longer take our
  // writes (a standby after a failover, a server shutting down): it is dropped, not pooled
  // again.
  virtual bool Broken() const = 0;
  // True when the last failure was a server that takes no writes (read-only): nothing the
  // statement asked for was done, and the other idle connections, made to the same server,
  // are likely in the same state.
  virtual bool MetReadOnlyServer() const { return false; }
};

// The text of `statement`, with $1..$n numbered in the order they first appear.
const char* SqlText(Sql statement);

class SqlAccountStore : public AccountStore {
 public:
  ~SqlAccountStore() override;

  StoreResult<Account> CreateAccount(int64_t now, const SignClaim* claim) override;
  std::optional<Account> Find(const std::string& uid, bool* failed) override;
  StoreResult<LoginRecord> RecordLogin(const std::string& uid, int64_t now, const SignClaim* claim) override;
  StoreResult<LoginRecord> CreateAccountAndLogIn(int64_t now, const SignClaim* claim) override;
  StoreResult<Account> RecordUserInfoRequest(const std::string& uid, const SignClaim* claim) override;
  bool SetBlackListed(const std::string& uid, bool on) override;
  std::optional<Switches> ReadSwitches() override;
  bool SetCashOut(bool on) override;
  bool SetForceVersion(const ForceVersion& force) override;
  const std::string& path() const override { return display_; }
  std::string LastError() const override;
  bool Ready() const override { return ready_; }
  bool Reachable() override;
  int64_t PruneUsedSigns() override;
  PoolCounts Pool() const override;
  int64_t PruneRuns() const override { return pruneRuns_.load(); }

 protected:
  SqlAccountStore(std::string display, const StoreOptions& options, int64_t defaultPollMillis);

  // A new connection; nullptr with `error` (naming the database) when it cannot be made.
  virtual std::unique_ptr<SqlConnection> Connect(std::string* error) = 0;
  // Begins the schema's transaction so that no other process migrates at the same time.
  virtual bool BeginSchemaChange(SqlConnection& connection) = 0;
  // The version an engine recorded before the schema_version table existed.
  virtual std::optional<int64_t> EarlierVersion(SqlConnection&) { return int64_t{0}; }
  // Lets an engine record the version where older servers look for it.
  virtual bool RecordVersion(SqlConnection&, int64_t) { return true; }
  // Held for the whole of one transaction, from taking a connection to giving it back: an
  // engine whose writers take turns anyway (SQLite) serialises them here, so a thread waits
  // for the one before it instead of sleeping on the file's lock, and the connection that
  // just committed (its page cache current) is the one the next transaction takes. Nothing
  // for engines that write in parallel.
  virtual std::unique_lock<std::mutex> TransactionTurn() { return {}; }
  // True for an engine that runs Sql::ClaimAndCountLogin: a signed login is then one round
  // trip to the database with no BEGIN or COMMIT around it, where the transaction's parts
  // would be four.
  virtual bool LogsInWithOneStatement() const { return false; }
  // Statements an engine adds to a migration, after the one both engines read; "": none.
  virtual std::string ExtraMigration(size_t /*version*/) const { return {}; }
  // How many waiting transactions one thread may run as one (a group commit), each in a
  // savepoint of its own so that a member that does not commit undoes only itself. An
  // engine whose writers take turns (SQLite) pays BEGIN and COMMIT, and their writes to the
  // file, once for the lot. 1: every transaction on its own (engines that write in parallel).
  virtual size_t GroupCommitLimit() const { return 1; }

  // Brings the schema up to date; the engines' Open calls it once. False with `error`.
  // `unreachable`: set when it failed because the database could not be reached at all.
  bool Migrate(std::string* error, bool* unreachable = nullptr);
  // The engines' Open: the schema brought up to date, then the store's own thread started
  // (pruning, closing idle connections, and reaching a database that was away). With
  // `waitIfAway` a database that cannot be reached is no failure: the thread keeps trying.
  bool Start(std::string* error, bool waitIfAway);
  // Ends the store's thread; an engine's destructor calls it first, while its Connect
  // still works.
  void StopMaintenance();
  // StoreOptions as given.
  const StoreOptions& options() const { return options_; }
  // StoreOptions::connectionSetup.
  const std::string& connectionSetup() const { return connectionSetup_; }

 private:
  // A connection from the pool, or a new one within the pool's maximum (waiting for one
  // given back when it is reached). `schema`: for the migration, before the store is ready.
  std::unique_ptr<SqlConnection> Take(std::string* error, bool schema = false);
  // Back to the pool; a broken one is closed, and one that met a read-only server takes the
  // idle ones with it.
  void Give(std::unique_ptr<SqlConnection> connection);
  // Closes the idle connections older than the idle timeout (all of them with `all`).
  void CloseIdle(bool all);
  // The store's thread: the schema until it is current, then pruning and idle closing.
  void RunMaintenance();
  bool Stopping();
  class Lease;
  // Runs `body` in one write transaction and commits it when it answers Done.
  template <typename Body>
  StoreOutcome InTransaction(Body&& body);
  // One transaction waiting in a batch, on its caller's stack.
  struct Member {
    StoreOutcome (*run)(void* body, SqlConnection& connection);
    void* body;
    StoreOutcome outcome = StoreOutcome::Failed;
    bool finished = false;  // its answer is final: committed, or known not to be
  };
  // Waits in the batch queue until `member` has run: its own thread runs the batch when no
  // other thread is running one.
  StoreOutcome InBatch(Member& member);
  // The members as one transaction; each one's outcome is Done only once the COMMIT returned.
  void RunBatch(const std::vector<Member*>& batch);
  // One statement outside a transaction.
  SqlResult Read(Sql statement, const std::vector<SqlArg>& args);
  StoreOutcome Claim(SqlConnection& connection, const SignClaim* claim);
  // RecordLogin in one statement, outside a transaction (LogsInWithOneStatement).
  StoreOutcome ClaimAndCountLogin(const std::string& uid, int64_t now, const SignClaim& claim, LoginRecord* out);
  // The parts of the transactions: a new account with a fresh uid; a login counted and
  // answered with the switches.
  StoreOutcome InsertAccount(SqlConnection& connection, int64_t now, Account* out);
  StoreOutcome CountLogin(SqlConnection& connection, const std::string& uid, int64_t now, LoginRecord* out);
  std::optional<Switches> LoadSwitches(SqlConnection& connection);
  // The switches to answer: the ones in memory while they are fresh enough.
  std::optional<Switches> CurrentSwitches(SqlConnection& connection);
  std::optional<Switches> ReadCurrentSwitches(SqlConnection& connection);
  bool ChangeSwitches(const std::vector<std::pair<std::string, std::string>>& values);
  void SetError(std::string error) const;

  std::string display_;
  const WallClock& clock_;
  int64_t pollMillis_;
  std::string connectionSetup_;

  StoreOptions options_;
  std::atomic<bool> ready_{false};

  struct IdleConnection {
    std::unique_ptr<SqlConnection> connection;
    int64_t sinceMillis;
  };
  mutable std::mutex poolMutex_;
  std::condition_variable poolFreed_;
  std::vector<IdleConnection> idle_;  // the most recently given back last
  int open_ = 0;                      // idle and in use
  int64_t made_ = 0;

  std::mutex maintenanceMutex_;
  std::condition_variable maintenanceWake_;
  bool stopMaintenance_ = false;
  std::thread maintenance_;
  std::atomic<int64_t> pruneRuns_{0};  // runs of PruneUsedSigns, for the metrics

  std::mutex switchMutex_;
  Switches switches_;
  int64_t serial_ = -1;  // the change counter the switches in memory were read at
  int64_t checkedAtMillis_ = 0;

  std::mutex batchMutex_;
  std::condition_variable batchDone_;
  std::deque<Member*> waiting_;
  bool batchRunning_ = false;
  // The switches read in the running batch's transaction (only its thread touches them).
  std::optional<Switches> batchSwitches_;
  std::function<void(size_t)> queuedHook_;
  std::function<void()> beforeBatchHook_;

  mutable std::mutex errorMutex_;
  mutable std::string lastError_;
};

}  // namespace dg::accountd
