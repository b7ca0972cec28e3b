#pragma once
// The server's accounts, switches and used signs, behind one interface with two engines:
// an SQLite file (the embedded default) or a PostgreSQL database that any number of
// server instances share. Every call is safe from several threads at once.
//
// The operator's switches (cash-out, forced version) are kept in memory and re-read when
// an operator changes them: an SQLite store checks the change counter inside every login,
// a PostgreSQL store at most every `switchPollMillis`, so a change made by one instance or
// by the admin command reaches every instance within a second. Accounts (and so the
// blacklist) are read from the database on every request.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/time/wall_clock.h"

namespace dg::accountd {

struct Account {
  std::string uid;
  std::string invitationCode;
  int64_t createdAt = 0;  // Unix seconds
  bool blackListed = false;
  int64_t logins = 0;
  int64_t userInfoRequests = 0;
};

struct ForceVersion {
  std::string version;  // empty: no version is forced
  std::string url;
};

// The operator's switches as one login answers them.
struct Switches {
  bool cashOut = true;  // on unless an operator turned it off
  ForceVersion force;
};

// A signed request's claim on its sign: accepted once, whatever the route, until the sign's
// timestamp window ends (`expiresAt`, Unix seconds). One pair is let through: a "login"
// and then a "userinfo" with the same sign, which the game sends in the same second with
// the same parameters. The claim commits with the request's own change, so a request that
// failed leaves its sign unused.
struct SignClaim {
  std::string route;  // "login", "userinfo" or "register"
  std::string sign;
  int64_t expiresAt = 0;
};

enum class StoreOutcome {
  Done,
  NoAccount,  // no account with that uid
  Replayed,   // the claimed sign was used before
  Failed,     // the database could not be read or written (LastError says why)
};

template <typename T>
struct StoreResult {
  StoreOutcome outcome = StoreOutcome::Failed;
  T value{};
  bool done() const { return outcome == StoreOutcome::Done; }
};

struct LoginRecord {
  Account account;
  Switches switches;
};

struct StoreOptions {
  // What the switch polling measures time with; nullptr: the system clock.
  const WallClock* clock = nullptr;
  // How long known switches are trusted before the change counter is read again;
  // negative: the engine's default (SQLite 0, PostgreSQL 500 ms).
  int64_t switchPollMillis = -1;
  // Our own statements run on every new connection after the engine's settings; tests
  // make the database read-only or full with them ("PRAGMA query_only = ON",
  // "SET default_transaction_read_only = on", "PRAGMA max_page_count = 1").
  std::string connectionSetup;

  // The pool. At most this many connections at once (0: as many as threads ask for); a
  // request finding all of them busy waits for one (a few seconds at most).
  int poolMax = 0;
  // An idle connection older than this is closed (0: kept); measured on `clock`.
  int64_t idleMillis = 0;
  // PostgreSQL: false sends every statement unnamed with its values (no statement is kept
  // prepared on a server connection), for a pooler in transaction mode such as PgBouncer.
  bool preparedStatements = true;
  // PostgreSQL: when the database cannot be reached, Open gives back a store anyway that
  // answers every request as failed (Ready() false) and keeps trying, with back-off, until
  // the database is there and its schema current. false: Open fails at once (admin commands).
  bool waitForDatabase = false;
  // The first wait between tries; it doubles up to five seconds.
  int64_t reconnectFirstMillis = 100;

  // Used signs whose window ended are deleted on a thread of the store's own, never inside
  // a request: every so often (0: never by itself; PruneUsedSigns does it), `pruneBatch`
  // rows a statement, on the database's clock. The server prunes every ten seconds.
  int64_t pruneEveryMillis = 0;
  int64_t pruneBatch = 1000;
  // Called after each prune run with the rows it deleted (for tests).
  std::function<void(int64_t deleted)> pruned;

  // SQLite only. The WAL pages after which the background checkpointer is woken (it also
  // wakes a few times a second whenever anything was written).
  int64_t checkpointPages = 1000;

  // For tests, to see inside the engine's batching and checkpointing; empty in the server.
  // Called, with the number now waiting, each time a transaction starts waiting for its turn
  // in a batch (SQLite runs the transactions waiting at once as one).
  std::function<void(size_t waiting)> queued;
  // Called by the thread that is about to run the waiting transactions, before it gathers
  // them: a test holds it here to gather a batch of known members.
  std::function<void()> beforeBatch;
  // Called on the checkpointer's thread after each checkpoint, with the frames the WAL held
  // and how many of them are now in the database.
  std::function<void(int walFrames, int checkpointedFrames)> checkpointed;
};

// True when `database` (the settings' "database") names a PostgreSQL server rather than a file.
bool IsPostgresUrl(const std::string& database);
// `database` as it may be written to a log or shown: a URL's password is replaced by "***".
std::string DatabaseForDisplay(const std::string& database);

class AccountStore {
 public:
  // Opens (creating if needed) the file or connects to the URL, and brings the schema up
  // to date; nullptr and `error` naming the database (never its password) and what
  // failed otherwise.
  static std::unique_ptr<AccountStore> Open(const std::string& database, std::string* error,
                                            const StoreOptions& options = {});
  virtual ~AccountStore() = default;

  // A new account with a fresh random uid.
  virtual StoreResult<Account> CreateAccount(int64_t now, const SignClaim* claim = nullptr) = 0;
  // nullopt: no such account (or the database could not be read; `failed` tells which).
  virtual std::optional<Account> Find(const std::string& uid, bool* failed = nullptr) = 0;
  // Counts a login of `uid` and gives the account with the switches to answer, in one
  // transaction.
  virtual StoreResult<LoginRecord> RecordLogin(const std::string& uid, int64_t now,
                                               const SignClaim* claim = nullptr) = 0;
  // A login without an account: a new one, logged in, in one transaction.
  virtual StoreResult<LoginRecord> CreateAccountAndLogIn(int64_t now, const SignClaim* claim = nullptr) = 0;
  virtual StoreResult<Account> RecordUserInfoRequest(const std::string& uid, const SignClaim* claim = nullptr) = 0;
  // False when there is no such account or the database could not be written.
  virtual bool SetBlackListed(const std::string& uid, bool on) = 0;

  // The switches as the database holds them now.
  virtual std::optional<Switches> ReadSwitches() = 0;
  virtual bool SetCashOut(bool on) = 0;
  virtual bool SetForceVersion(const ForceVersion& force) = 0;

  // True once the database was reached and its schema is current (a store opened with
  // waitForDatabase may not be yet).
  virtual bool Ready() const = 0;
  // One round trip to the database now: true when it answered (for a readiness check).
  virtual bool Reachable() = 0;
  // Deletes the used signs whose window ended (by the database's clock, with a margin for
  // instances whose clocks lag), in batches: the rows deleted, or -1 when it failed.
  virtual int64_t PruneUsedSigns() = 0;
  // How often PruneUsedSigns has run, for the operator's metrics.
  virtual int64_t PruneRuns() const { return 0; }
  // The pool's connections: open (in use or idle) and idle.
  struct PoolCounts {
    int open = 0;
    int idle = 0;
    int64_t made = 0;  // connections made since the store opened
  };
  virtual PoolCounts Pool() const = 0;

  // The file, or the URL without its password.
  virtual const std::string& path() const = 0;
  // The last database error text, for log lines.
  virtual std::string LastError() const = 0;
};

}  // namespace dg::accountd
