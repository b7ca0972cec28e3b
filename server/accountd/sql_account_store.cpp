#include "sql_account_store.h"

#include <openssl/rand.h>

#include "platform/log/log.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <utility>

namespace dg::accountd {
namespace {

// Schema versions, in order; append, never reorder. Each entry brings the database from
// the version before it to its own. The types are ones both engines know.
constexpr std::array<const char*, 5> kMigrations = {
    // 1: accounts with their counters, and the operator's switches.
    "CREATE TABLE accounts ("
    "  uid TEXT PRIMARY KEY NOT NULL,"
    "  invitation_code TEXT NOT NULL,"
    "  created_at BIGINT NOT NULL,"
    "  black_listed INTEGER NOT NULL DEFAULT 0,"
    "  logins BIGINT NOT NULL DEFAULT 0,"
    "  last_login_at BIGINT,"
    "  userinfo_requests BIGINT NOT NULL DEFAULT 0);"
    "CREATE TABLE switches (name TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL);",
    // 2: a counter every switch change moves, so instances know when to re-read the
    // switches; the signs already accepted, until their window ends.
    "CREATE TABLE switch_changes (id INTEGER PRIMARY KEY NOT NULL CHECK (id = 1), serial BIGINT NOT NULL);"
    "INSERT INTO switch_changes (id, serial) VALUES (1, 0);"
    "CREATE TABLE used_signs ("
    "  route TEXT NOT NULL,"
    "  sign TEXT NOT NULL,"
    "  expires_at BIGINT NOT NULL,"
    "  PRIMARY KEY (route, sign));"
    "CREATE INDEX used_signs_by_expiry ON used_signs (expires_at);",
    // 3: nothing both engines read; an engine may add its own (ExtraMigration).
    "",
    // 4: the same (SQLite keeps the used signs by their key alone).
    "",
    // 5: a sign is claimed once whatever the route (under route '*'), and `routes` says
    // which took it: a login's sign may still serve the user-info request the game sends
    // with the very same parameters right after it, and nothing else.
    // The signs claimed before stay refused: each under '*' once, taken by all its routes.
    "ALTER TABLE used_signs ADD COLUMN routes TEXT NOT NULL DEFAULT '';"
    "INSERT INTO used_signs (route, sign, expires_at, routes)"
    " SELECT '*', sign, max(expires_at), CASE WHEN count(*) > 1 THEN 'login userinfo' ELSE min(route) END"
    " FROM used_signs WHERE route <> '*' GROUP BY sign;"
    "DELETE FROM used_signs WHERE route <> '*';",
};

constexpr const char* kAccountColumns = "uid, invitation_code, created_at, black_listed, logins, userinfo_requests";

// Used signs are kept this long past their window's end by the database's clock: an
// instance whose clock lags the database's by up to this much still accepts a stamp that
// far past the window, and must still find its sign.
constexpr int64_t kPruneMarginSeconds = 300;

// A request waits this long for a connection when all of the pool's are in use.
constexpr auto kPoolWait = std::chrono::seconds(5);
// The longest wait between two tries to reach a database that was away.
constexpr int64_t kReconnectMostMillis = 5000;

const SystemWallClock kSystemClock;

std::string RandomText(size_t length, std::string_view alphabet) {
  std::string bytes(length, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(length)) != 1) return {};
  std::string text;
  for (char b : bytes) text.push_back(alphabet[static_cast<unsigned char>(b) % alphabet.size()]);
  return text;
}

int64_t Number(const std::string& text) {
  int64_t value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

Account AccountOf(const std::vector<std::string>& row) {
  Account account;
  account.uid = row[0];
  account.invitationCode = row[1];
  account.createdAt = Number(row[2]);
  account.blackListed = Number(row[3]) != 0;
  account.logins = Number(row[4]);
  account.userInfoRequests = Number(row[5]);
  return account;
}

// One row of the switches table; a switch without a row keeps its default.
void SetSwitch(const std::string& name, const std::string& value, Switches* switches) {
  if (name == "cash_out") switches->cashOut = value != "off";
  if (name == "force_version") switches->force.version = value;
  if (name == "force_version_url") switches->force.url = value;
}

}  // namespace

const char* SqlText(Sql statement) {
  // Every text but the last is read by both engines; that one by PostgreSQL alone (its
  // statements may write inside WITH). The login there claims the sign only when the
  // account exists, so a login that is refused leaves the sign unused, and a refused one
  // answers Replayed before NoAccount, as the transaction's parts do. It reads the switches
  // in the same statement, so nothing can fail after the login is counted.
  static const std::array<std::string, static_cast<size_t>(Sql::Count)> texts = {
      "INSERT INTO accounts (uid, invitation_code, created_at) VALUES ($1, $2, $3) ON CONFLICT DO NOTHING",
      std::string("SELECT ") + kAccountColumns + " FROM accounts WHERE uid = $1",
      std::string("UPDATE accounts SET logins = logins + 1, last_login_at = $1 WHERE uid = $2 RETURNING ") +
          kAccountColumns,
      std::string("UPDATE accounts SET userinfo_requests = userinfo_requests + 1 WHERE uid = $1 RETURNING ") +
          kAccountColumns,
      "UPDATE accounts SET black_listed = $1 WHERE uid = $2",
      // Taken when the sign is new, or when a login took it and this is its user-info request.
      "INSERT INTO used_signs (route, sign, expires_at, routes) VALUES ('*', $1, $2, $3)"
      " ON CONFLICT (route, sign) DO UPDATE SET routes = 'login userinfo'"
      " WHERE used_signs.routes = 'login' AND excluded.routes = 'userinfo'",
      // At most $2 rows a statement, so a prune never holds the table long.
      "DELETE FROM used_signs WHERE (route, sign) IN"
      " (SELECT route, sign FROM used_signs WHERE expires_at < $1 LIMIT $2)",
      "SELECT serial FROM switch_changes WHERE id = 1",
      "SELECT name, value FROM switches",
      "INSERT INTO switches (name, value) VALUES ($1, $2) ON CONFLICT (name) DO UPDATE SET value = excluded.value",
      "UPDATE switch_changes SET serial = serial + 1 WHERE id = 1",
      "SELECT max(version) FROM schema_version",
      std::string("WITH account AS (SELECT uid FROM accounts WHERE uid = $5),"
                  " claimed AS (INSERT INTO used_signs (route, sign, expires_at, routes)"
                  "   SELECT '*', $2::text, $3::bigint, $1::text FROM account ON CONFLICT DO NOTHING RETURNING 1),"
                  " counted AS (UPDATE accounts SET logins = logins + 1, last_login_at = $4"
                  "   WHERE uid = $5 AND EXISTS (SELECT 1 FROM claimed) RETURNING ") +
          kAccountColumns +
          ")"
          " SELECT CASE WHEN counted.uid IS NOT NULL THEN 'done'"
          "   WHEN EXISTS (SELECT 1 FROM account)"
          "     OR EXISTS (SELECT 1 FROM used_signs WHERE route = '*' AND sign = $2) THEN 'replayed'"
          "   ELSE 'no account' END,"
          " (SELECT value FROM switches WHERE name = 'cash_out'),"
          " (SELECT value FROM switches WHERE name = 'force_version'),"
          " (SELECT value FROM switches WHERE name = 'force_version_url'), counted.*"
          " FROM (VALUES (1)) AS one LEFT JOIN counted ON true",
      "SELECT CAST(EXTRACT(EPOCH FROM statement_timestamp()) AS BIGINT)",
  };
  return texts[static_cast<size_t>(statement)].c_str();
}

SqlAccountStore::SqlAccountStore(std::string display, const StoreOptions& options, int64_t defaultPollMillis)
    : display_(std::move(display)),
      clock_(options.clock != nullptr ? *options.clock : kSystemClock),
      pollMillis_(options.switchPollMillis >= 0 ? options.switchPollMillis : defaultPollMillis),
      connectionSetup_(options.connectionSetup),
      options_(options),
      queuedHook_(options.queued),
      beforeBatchHook_(options.beforeBatch) {}

SqlAccountStore::~SqlAccountStore() { StopMaintenance(); }

// A connection from the pool for one scope, given back however the scope is left (a broken
// one is closed there), so the pool's count of open connections stays true. Empty, with the
// reason recorded as the store's last error, when none could be had.
class SqlAccountStore::Lease {
 public:
  explicit Lease(SqlAccountStore& store) : store_(store) {
    std::string error;
    connection_ = store.Take(&error);
    if (connection_ == nullptr) store.SetError(error);
  }
  // For the schema, before the store is ready; the reason goes to `error`.
  Lease(SqlAccountStore& store, std::string* error) : store_(store), connection_(store.Take(error, true)) {}
  ~Lease() {
    if (connection_) store_.Give(std::move(connection_));
  }
  Lease(const Lease&) = delete;
  Lease& operator=(const Lease&) = delete;

  explicit operator bool() const { return connection_ != nullptr; }
  SqlConnection* operator->() const { return connection_.get(); }
  SqlConnection& operator*() const { return *connection_; }

 private:
  SqlAccountStore& store_;
  std::unique_ptr<SqlConnection> connection_;
};

void SqlAccountStore::SetError(std::string error) const {
  std::lock_guard lock(errorMutex_);
  lastError_ = std::move(error);
}

std::string SqlAccountStore::LastError() const {
  std::lock_guard lock(errorMutex_);
  return lastError_;
}

std::unique_ptr<SqlConnection> SqlAccountStore::Take(std::string* error, bool schema) {
  if (!schema && !ready_) {
    if (error != nullptr) *error = "database " + display_ + ": not reached yet (the server keeps trying)";
    return nullptr;
  }
  std::vector<IdleConnection> stale;  // closed once the lock is let go
  {
    std::unique_lock lock(poolMutex_);
    const auto deadline = std::chrono::steady_clock::now() + kPoolWait;
    while (idle_.empty() && options_.poolMax > 0 && open_ >= options_.poolMax) {
      if (poolFreed_.wait_until(lock, deadline) == std::cv_status::timeout && idle_.empty() &&
          open_ >= options_.poolMax) {
        if (error != nullptr) {
          *error = "database " + display_ + ": all " + std::to_string(options_.poolMax) +
                   " connections of the pool are in use";
        }
        return nullptr;
      }
    }
    // The most recently used connection first: the ones left idle longest age out.
    const int64_t now = clock_.NowUnixMillis();
    while (!idle_.empty()) {
      IdleConnection taken = std::move(idle_.back());
      idle_.pop_back();
      if (options_.idleMillis > 0 && now - taken.sinceMillis >= options_.idleMillis) {
        stale.push_back(std::move(taken));
        --open_;
        continue;
      }
      return std::move(taken.connection);
    }
    ++open_;  // this thread's new connection, counted before it is made
  }
  auto made = Connect(error);
  {
    std::lock_guard lock(poolMutex_);
    if (made == nullptr) {
      --open_;
    } else {
      ++made_;
    }
  }
  if (made == nullptr) poolFreed_.notify_one();
  return made;
}

void SqlAccountStore::Give(std::unique_ptr<SqlConnection> connection) {
  if (connection == nullptr) return;
  std::vector<IdleConnection> dropped;
  {
    std::lock_guard lock(poolMutex_);
    if (connection->Broken()) {
      --open_;
      // A failover leaves the idle connections on the server that is now a standby: they go
      // too, so the next requests connect afresh (to the primary, with a URL that asks for one).
      if (connection->MetReadOnlyServer()) {
        dropped.swap(idle_);
        open_ -= static_cast<int>(dropped.size());
      }
    } else {
      idle_.push_back({std::move(connection), clock_.NowUnixMillis()});
    }
  }
  poolFreed_.notify_all();
}

void SqlAccountStore::CloseIdle(bool all) {
  std::vector<IdleConnection> stale;
  {
    std::lock_guard lock(poolMutex_);
    const int64_t now = clock_.NowUnixMillis();
    for (auto it = idle_.begin(); it != idle_.end();) {
      if (all || (options_.idleMillis > 0 && now - it->sinceMillis >= options_.idleMillis)) {
        stale.push_back(std::move(*it));
        it = idle_.erase(it);
        --open_;
      } else {
        ++it;
      }
    }
  }
  if (!stale.empty()) poolFreed_.notify_all();
}

AccountStore::PoolCounts SqlAccountStore::Pool() const {
  std::lock_guard lock(poolMutex_);
  return PoolCounts{open_, static_cast<int>(idle_.size()), made_};
}

bool SqlAccountStore::Reachable() { return ready_ && Read(Sql::ReadSerial, {}).ok; }

bool SqlAccountStore::Start(std::string* error, bool waitIfAway) {
  std::string why;
  bool unreachable = false;
  if (Migrate(&why, &unreachable)) {
    ready_ = true;
  } else if (!waitIfAway || !unreachable) {
    if (error != nullptr) *error = why;
    return false;
  } else {
    log::Warning("accountd: " + why + "; every request fails until it is reached (trying again)");
  }
  if (!ready_ || options_.pruneEveryMillis > 0 || options_.idleMillis > 0) {
    maintenance_ = std::thread([this] { RunMaintenance(); });
  }
  return true;
}

void SqlAccountStore::StopMaintenance() {
  {
    std::lock_guard lock(maintenanceMutex_);
    stopMaintenance_ = true;
  }
  maintenanceWake_.notify_all();
  if (maintenance_.joinable()) maintenance_.join();
}

bool SqlAccountStore::Stopping() {
  std::lock_guard lock(maintenanceMutex_);
  return stopMaintenance_;
}

void SqlAccountStore::RunMaintenance() {
  using Clock = std::chrono::steady_clock;
  int64_t backoff = std::max<int64_t>(1, options_.reconnectFirstMillis);
  const auto every = std::chrono::milliseconds(options_.pruneEveryMillis);
  auto nextPrune = Clock::now() + every;
  std::unique_lock lock(maintenanceMutex_);
  while (!stopMaintenance_) {
    if (!ready_) {
      lock.unlock();
      std::string error;
      const bool migrated = Migrate(&error);
      lock.lock();
      if (migrated) {
        ready_ = true;
        log::Info("accountd: database " + display_ + " reached; serving");
        continue;
      }
      maintenanceWake_.wait_for(lock, std::chrono::milliseconds(backoff), [&] { return stopMaintenance_; });
      backoff = std::min(backoff * 2, kReconnectMostMillis);
      continue;
    }
    // Idle connections are looked at every second; the signs as often as asked.
    auto wake = Clock::now() + std::chrono::seconds(1);
    if (options_.pruneEveryMillis > 0) wake = std::min(wake, nextPrune);
    maintenanceWake_.wait_until(lock, wake, [&] { return stopMaintenance_; });
    if (stopMaintenance_) break;
    lock.unlock();
    CloseIdle(false);
    if (options_.pruneEveryMillis > 0 && Clock::now() >= nextPrune) {
      if (PruneUsedSigns() < 0) log::Warning("accountd: cannot prune the used signs: " + LastError());
      nextPrune = Clock::now() + every;
    }
    lock.lock();
  }
}

int64_t SqlAccountStore::PruneUsedSigns() {
  ++pruneRuns_;
  const int64_t batch = std::max<int64_t>(1, options_.pruneBatch);
  int64_t total = 0;
  for (;;) {
    int64_t deleted = 0;
    // Each batch is a transaction of its own, so requests go in between them.
    const StoreOutcome outcome = InTransaction([&](SqlConnection& connection) {
      const SqlResult now = connection.Run(Sql::DatabaseNow, {});
      if (!now.ok || now.rows.empty()) return StoreOutcome::Failed;
      const SqlResult gone = connection.Run(Sql::PruneSigns, {Number(now.rows[0][0]) - kPruneMarginSeconds, batch});
      if (!gone.ok) return StoreOutcome::Failed;
      deleted = gone.changed;
      return StoreOutcome::Done;
    });
    if (outcome != StoreOutcome::Done) return -1;
    total += deleted;
    if (deleted < batch || Stopping()) break;
  }
  if (options_.pruned) options_.pruned(total);
  return total;
}

template <typename Body>
StoreOutcome SqlAccountStore::InTransaction(Body&& body) {
  if (GroupCommitLimit() > 1) {
    Member member{[](void* b, SqlConnection& connection) {
                    return (*static_cast<std::remove_reference_t<Body>*>(b))(connection);
                  },
                  &body};
    return InBatch(member);
  }
  // A pooled connection may have lost its server while it was idle (a restart), or its
  // server may have become a standby (a failover): that shows before COMMIT, with nothing
  // written, so the transaction is tried once more on a fresh connection.
  for (int attempt = 0; attempt < 2; ++attempt) {
    const std::unique_lock<std::mutex> turn = TransactionTurn();
    const Lease connection(*this);
    if (!connection) return StoreOutcome::Failed;
    if (!connection->Begin()) {
      SetError(connection->Error());
      if (connection->Broken() && attempt == 0) continue;
      return StoreOutcome::Failed;  // kept when it is only busy
    }
    StoreOutcome outcome = body(*connection);
    if (outcome == StoreOutcome::Failed && connection->Broken() && attempt == 0) {
      SetError(connection->Error());
      connection->Rollback();
      continue;
    }
    if (outcome == StoreOutcome::Done) {
      if (!connection->Commit()) {
        SetError(connection->Error());
        connection->Rollback();  // a COMMIT refused may leave the transaction open
        outcome = StoreOutcome::Failed;
      }
    } else {
      if (outcome == StoreOutcome::Failed) SetError(connection->Error());
      connection->Rollback();
    }
    return outcome;
  }
  return StoreOutcome::Failed;
}

StoreOutcome SqlAccountStore::InBatch(Member& member) {
  std::unique_lock lock(batchMutex_);
  waiting_.push_back(&member);
  if (queuedHook_) queuedHook_(waiting_.size());
  while (!member.finished) {
    if (batchRunning_) {
      batchDone_.wait(lock);
      continue;
    }
    // No batch is running: this thread runs the transactions waiting now (its own among
    // them unless more are waiting than a batch takes; then it goes round again).
    batchRunning_ = true;
    if (beforeBatchHook_) {
      lock.unlock();
      beforeBatchHook_();
      lock.lock();
    }
    const auto take = static_cast<std::ptrdiff_t>(std::min(waiting_.size(), GroupCommitLimit()));
    const std::vector<Member*> batch(waiting_.begin(), waiting_.begin() + take);
    waiting_.erase(waiting_.begin(), waiting_.begin() + take);
    lock.unlock();
    RunBatch(batch);
    lock.lock();
    for (Member* done : batch) done->finished = true;
    batchRunning_ = false;
    batchDone_.notify_all();
  }
  return member.outcome;
}

void SqlAccountStore::RunBatch(const std::vector<Member*>& batch) {
  const std::unique_lock<std::mutex> turn = TransactionTurn();
  for (Member* member : batch) member->outcome = StoreOutcome::Failed;
  const Lease connection(*this);
  if (!connection) return;
  std::vector<Member*> members = batch;
  while (!members.empty()) {
    if (!connection->Begin()) {
      SetError(connection->Error());
      break;
    }
    batchSwitches_.reset();
    std::vector<Member*> kept;   // done, inside the transaction
    std::vector<Member*> again;  // to run in a new transaction: the engine ended this one
    // A member alone needs no savepoint: undoing it is undoing the transaction.
    const bool alone = members.size() == 1;
    for (size_t i = 0; i < members.size(); ++i) {
      Member& member = *members[i];
      StoreOutcome outcome = StoreOutcome::Failed;
      if (alone || connection->Savepoint()) {
        outcome = member.run(member.body, *connection);
        if (outcome == StoreOutcome::Done && (alone || connection->ReleaseSavepoint())) {
          kept.push_back(&member);
          continue;
        }
      }
      member.outcome = outcome == StoreOutcome::Done ? StoreOutcome::Failed : outcome;
      if (member.outcome == StoreOutcome::Failed) SetError(connection->Error());
      if (alone) break;
      if (!connection->TransactionOpen() || !connection->UndoSavepoint()) {
        // What the members before it did is gone with the transaction: they run again
        // (this one, failed, does not), so every pass has one member fewer.
        connection->Rollback();
        for (Member* done : kept) done->outcome = StoreOutcome::Failed;
        again = kept;
        again.insert(again.end(), members.begin() + static_cast<std::ptrdiff_t>(i) + 1, members.end());
        break;
      }
    }
    if (!again.empty() || kept.empty()) {
      connection->Rollback();
      members = std::move(again);
      continue;
    }
    if (connection->Commit()) {
      for (Member* done : kept) done->outcome = StoreOutcome::Done;
    } else {
      // Nothing is answered as stored that is not: every member fails.
      SetError(connection->Error());
      connection->Rollback();
    }
    break;
  }
}

SqlResult SqlAccountStore::Read(Sql statement, const std::vector<SqlArg>& args) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    const Lease connection(*this);
    if (!connection) return {};
    SqlResult result = connection->Run(statement, args);
    if (!result.ok) {
      SetError(connection->Error());
      // A read changes nothing, so one lost connection is worth one more try.
      if (connection->Broken() && attempt == 0) continue;
    }
    return result;
  }
  return {};
}

bool SqlAccountStore::Migrate(std::string* error, bool* unreachable) {
  auto fail = [&](SqlConnection* connection, const std::string& what) {
    if (error != nullptr) {
      *error = "database " + display_ + ": " + what + (connection != nullptr ? ": " + connection->Error() : "");
    }
    if (connection != nullptr) connection->Rollback();
    return false;
  };
  const Lease connection(*this, error);
  if (unreachable != nullptr) *unreachable = !connection;
  if (!connection) return false;
  const auto latest = static_cast<int64_t>(kMigrations.size());
  auto newer = [&](int64_t version) {
    return fail(nullptr, "schema version " + std::to_string(version) + " is newer than this server (" +
                             std::to_string(latest) + ")");
  };
  // Most starts find the schema current: that is read without taking the schema's lock or
  // writing anything (a database an operator made read-only still opens).
  {
    const SqlResult recorded = connection->Run(Sql::SchemaVersion, {});
    const std::optional<int64_t> earlier = recorded.ok ? EarlierVersion(*connection) : std::nullopt;
    if (earlier) {
      const int64_t version = std::max(*earlier, recorded.rows.empty() ? 0 : Number(recorded.rows[0][0]));
      if (version > latest) return newer(version);
      if (version == latest) return true;
    }
  }
  if (!BeginSchemaChange(*connection)) return fail(&*connection, "cannot lock the schema");
  const std::optional<int64_t> earlier = EarlierVersion(*connection);
  if (!earlier || !connection->Exec("CREATE TABLE IF NOT EXISTS schema_version (version BIGINT NOT NULL)")) {
    return fail(&*connection, "cannot read the schema version");
  }
  const SqlResult recorded = connection->Run(Sql::SchemaVersion, {});
  if (!recorded.ok) return fail(&*connection, "cannot read the schema version");
  int64_t version = *earlier;
  if (!recorded.rows.empty()) version = std::max(version, Number(recorded.rows[0][0]));
  if (version > latest) {
    connection->Rollback();
    return newer(version);
  }
  for (auto v = static_cast<size_t>(version); v < kMigrations.size(); ++v) {
    const std::string extra = ExtraMigration(v + 1);
    if ((*kMigrations[v] != '\0' && !connection->Exec(kMigrations[v])) ||
        (!extra.empty() && !connection->Exec(extra))) {
      return fail(&*connection, "cannot upgrade the schema to version " + std::to_string(v + 1));
    }
  }
  if (!connection->Exec("DELETE FROM schema_version; INSERT INTO schema_version (version) VALUES (" +
                        std::to_string(latest) + ")") ||
      !RecordVersion(*connection, latest)) {
    return fail(&*connection, "cannot record the schema version");
  }
  if (!connection->Commit()) return fail(&*connection, "cannot commit the schema");
  return true;
}

StoreOutcome SqlAccountStore::Claim(SqlConnection& connection, const SignClaim* claim) {
  if (claim == nullptr) return StoreOutcome::Done;
  const SqlResult claimed = connection.Run(Sql::ClaimSign, {claim->sign, claim->expiresAt, claim->route});
  if (!claimed.ok) return StoreOutcome::Failed;
  return claimed.changed == 1 ? StoreOutcome::Done : StoreOutcome::Replayed;
}

StoreOutcome SqlAccountStore::InsertAccount(SqlConnection& connection, int64_t now, Account* out) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    Account account;
    account.uid = RandomText(16, "0123456789abcdef");
    account.invitationCode = RandomText(8, "ABCDEFGHJKLMNPQRSTUVWXYZ23456789");
    account.createdAt = now;
    if (account.uid.empty() || account.invitationCode.empty()) return StoreOutcome::Failed;
    const SqlResult inserted = connection.Run(Sql::InsertAccount, {account.uid, account.invitationCode, now});
    if (!inserted.ok) return StoreOutcome::Failed;
    if (inserted.changed == 1) {
      *out = std::move(account);
      return StoreOutcome::Done;
    }
    // A uid clash draws again.
  }
  return StoreOutcome::Failed;
}

StoreResult<Account> SqlAccountStore::CreateAccount(int64_t now, const SignClaim* claim) {
  StoreResult<Account> result;
  result.outcome = InTransaction([&](SqlConnection& connection) {
    if (const StoreOutcome claimed = Claim(connection, claim); claimed != StoreOutcome::Done) return claimed;
    return InsertAccount(connection, now, &result.value);
  });
  return result;
}

std::optional<Account> SqlAccountStore::Find(const std::string& uid, bool* failed) {
  const SqlResult found = Read(Sql::FindAccount, {uid});
  if (failed != nullptr) *failed = !found.ok;
  if (!found.ok || found.rows.empty()) return std::nullopt;
  return AccountOf(found.rows[0]);
}

std::optional<Switches> SqlAccountStore::LoadSwitches(SqlConnection& connection) {
  const SqlResult rows = connection.Run(Sql::ReadSwitches, {});
  if (!rows.ok) return std::nullopt;
  Switches switches;
  for (const auto& row : rows.rows) SetSwitch(row[0], row[1], &switches);
  return switches;
}

std::optional<Switches> SqlAccountStore::CurrentSwitches(SqlConnection& connection) {
  // The members of a batch share one transaction, so the counter read for the first one
  // holds for the rest.
  if (batchSwitches_) return batchSwitches_;
  std::optional<Switches> switches = ReadCurrentSwitches(connection);
  if (GroupCommitLimit() > 1) batchSwitches_ = switches;
  return switches;
}

std::optional<Switches> SqlAccountStore::ReadCurrentSwitches(SqlConnection& connection) {
  const int64_t now = clock_.NowUnixMillis();
  {
    std::lock_guard lock(switchMutex_);
    if (serial_ >= 0 && now >= checkedAtMillis_ && now - checkedAtMillis_ < pollMillis_) return switches_;
  }
  const SqlResult counter = connection.Run(Sql::ReadSerial, {});
  if (!counter.ok || counter.rows.empty()) return std::nullopt;
  const int64_t serial = Number(counter.rows[0][0]);
  {
    std::lock_guard lock(switchMutex_);
    if (serial == serial_) {
      checkedAtMillis_ = now;
      return switches_;
    }
  }
  std::optional<Switches> fresh = LoadSwitches(connection);  // not const: returned, it moves
  if (!fresh) return std::nullopt;
  std::lock_guard lock(switchMutex_);
  // Two threads may read at once; the later counter wins.
  if (serial >= serial_) {
    serial_ = serial;
    switches_ = *fresh;
    checkedAtMillis_ = now;
  }
  return fresh;
}

StoreOutcome SqlAccountStore::CountLogin(SqlConnection& connection, const std::string& uid, int64_t now,
                                         LoginRecord* out) {
  const SqlResult counted = connection.Run(Sql::CountLogin, {now, uid});
  if (!counted.ok) return StoreOutcome::Failed;
  if (counted.rows.empty()) return StoreOutcome::NoAccount;
  const std::optional<Switches> switches = CurrentSwitches(connection);
  if (!switches) return StoreOutcome::Failed;
  *out = LoginRecord{AccountOf(counted.rows[0]), *switches};
  return StoreOutcome::Done;
}

StoreOutcome SqlAccountStore::ClaimAndCountLogin(const std::string& uid, int64_t now, const SignClaim& claim,
                                                 LoginRecord* out) {
  // A server that refused it as read-only did none of it: the login is sent once more, on a
  // fresh connection. Any other failure may have come after the server did it, and is not.
  for (int attempt = 0; attempt < 2; ++attempt) {
    const Lease connection(*this);
    if (!connection) return StoreOutcome::Failed;
    const SqlResult answer =
        connection->Run(Sql::ClaimAndCountLogin, {claim.route, claim.sign, claim.expiresAt, now, uid});
    if (!answer.ok || answer.rows.size() != 1 || answer.rows[0].size() != 10) {
      SetError(connection->Error());
      if (connection->MetReadOnlyServer() && attempt == 0) continue;
      return StoreOutcome::Failed;
    }
    const std::vector<std::string>& row = answer.rows[0];
    const StoreOutcome outcome = row[0] == "done"       ? StoreOutcome::Done
                                 : row[0] == "replayed" ? StoreOutcome::Replayed
                                                        : StoreOutcome::NoAccount;
    if (outcome == StoreOutcome::Done) {
      out->account = AccountOf({row.begin() + 4, row.end()});
      out->switches = Switches{};
      SetSwitch("cash_out", row[1], &out->switches);
      SetSwitch("force_version", row[2], &out->switches);
      SetSwitch("force_version_url", row[3], &out->switches);
    }
    return outcome;
  }
  return StoreOutcome::Failed;
}

StoreResult<LoginRecord> SqlAccountStore::RecordLogin(const std::string& uid, int64_t now, const SignClaim* claim) {
  StoreResult<LoginRecord> result;
  if (claim != nullptr && LogsInWithOneStatement()) {
    result.outcome = ClaimAndCountLogin(uid, now, *claim, &result.value);
    return result;
  }
  result.outcome = InTransaction([&](SqlConnection& connection) {
    if (const StoreOutcome claimed = Claim(connection, claim); claimed != StoreOutcome::Done) return claimed;
    return CountLogin(connection, uid, now, &result.value);
  });
  return result;
}

StoreResult<LoginRecord> SqlAccountStore::CreateAccountAndLogIn(int64_t now, const SignClaim* claim) {
  StoreResult<LoginRecord> result;
  result.outcome = InTransaction([&](SqlConnection& connection) {
    if (const StoreOutcome claimed = Claim(connection, claim); claimed != StoreOutcome::Done) return claimed;
    Account account;
    if (const StoreOutcome inserted = InsertAccount(connection, now, &account); inserted != StoreOutcome::Done) {
      return inserted;
    }
    return CountLogin(connection, account.uid, now, &result.value);
  });
  return result;
}

StoreResult<Account> SqlAccountStore::RecordUserInfoRequest(const std::string& uid, const SignClaim* claim) {
  StoreResult<Account> result;
  result.outcome = InTransaction([&](SqlConnection& connection) {
    if (const StoreOutcome claimed = Claim(connection, claim); claimed != StoreOutcome::Done) return claimed;
    const SqlResult counted = connection.Run(Sql::CountUserInfo, {uid});
    if (!counted.ok) return StoreOutcome::Failed;
    if (counted.rows.empty()) return StoreOutcome::NoAccount;
    result.value = AccountOf(counted.rows[0]);
    return StoreOutcome::Done;
  });
  return result;
}

bool SqlAccountStore::SetBlackListed(const std::string& uid, bool on) {
  return InTransaction([&](SqlConnection& connection) {
           const SqlResult changed = connection.Run(Sql::SetBlackListed, {int64_t{on ? 1 : 0}, uid});
           if (!changed.ok) return StoreOutcome::Failed;
           return changed.changed == 1 ? StoreOutcome::Done : StoreOutcome::NoAccount;
         }) == StoreOutcome::Done;
}

std::optional<Switches> SqlAccountStore::ReadSwitches() {
  std::optional<Switches> switches;
  const Lease connection(*this);
  if (!connection) return std::nullopt;
  switches = LoadSwitches(*connection);
  if (!switches) SetError(connection->Error());
  return switches;
}

bool SqlAccountStore::ChangeSwitches(const std::vector<std::pair<std::string, std::string>>& values) {
  // The values and the counter change together or not at all.
  const bool done = InTransaction([&](SqlConnection& connection) {
                      for (const auto& [name, value] : values) {
                        if (!connection.Run(Sql::UpsertSwitch, {name, value}).ok) return StoreOutcome::Failed;
                      }
                      // A login after it in the same batch reads the new switches.
                      if (GroupCommitLimit() > 1) batchSwitches_.reset();
                      return connection.Run(Sql::BumpSerial, {}).ok ? StoreOutcome::Done : StoreOutcome::Failed;
                    }) == StoreOutcome::Done;
  // This instance answers with its own change from the next login on.
  std::lock_guard lock(switchMutex_);
  serial_ = -1;
  return done;
}

bool SqlAccountStore::SetCashOut(bool on) { return ChangeSwitches({{"cash_out", on ? "on" : "off"}}); }

bool SqlAccountStore::SetForceVersion(const ForceVersion& force) {
  return ChangeSwitches({{"force_version", force.version}, {"force_version_url", force.url}});
}

}  // namespace dg::accountd
