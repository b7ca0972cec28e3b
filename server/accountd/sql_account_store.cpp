#include "sql_account_store.h"

#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <utility>

namespace dg::accountd {
namespace {

// Schema versions, in order; append, never reorder. Each entry brings the database from
// the version before it to its own. The types are ones both engines know.
constexpr std::array<const char*, 4> kMigrations = {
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
};

constexpr const char* kAccountColumns = "uid, invitation_code, created_at, black_listed, logins, userinfo_requests";

// Signs whose window ended are deleted at most this often.
constexpr int64_t kPruneEverySeconds = 60;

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
      "INSERT INTO used_signs (route, sign, expires_at) VALUES ($1, $2, $3) ON CONFLICT DO NOTHING",
      "DELETE FROM used_signs WHERE expires_at < $1",
      "SELECT serial FROM switch_changes WHERE id = 1",
      "SELECT name, value FROM switches",
      "INSERT INTO switches (name, value) VALUES ($1, $2) ON CONFLICT (name) DO UPDATE SET value = excluded.value",
      "UPDATE switch_changes SET serial = serial + 1 WHERE id = 1",
      "SELECT max(version) FROM schema_version",
      std::string("WITH account AS (SELECT uid FROM accounts WHERE uid = $5),"
                  " claimed AS (INSERT INTO used_signs (route, sign, expires_at)"
                  "   SELECT $1::text, $2::text, $3::bigint FROM account ON CONFLICT DO NOTHING RETURNING 1),"
                  " counted AS (UPDATE accounts SET logins = logins + 1, last_login_at = $4"
                  "   WHERE uid = $5 AND EXISTS (SELECT 1 FROM claimed) RETURNING ") +
          kAccountColumns +
          ")"
          " SELECT CASE WHEN counted.uid IS NOT NULL THEN 'done'"
          "   WHEN EXISTS (SELECT 1 FROM account)"
          "     OR EXISTS (SELECT 1 FROM used_signs WHERE route = $1 AND sign = $2) THEN 'replayed'"
          "   ELSE 'no account' END,"
          " (SELECT value FROM switches WHERE name = 'cash_out'),"
          " (SELECT value FROM switches WHERE name = 'force_version'),"
          " (SELECT value FROM switches WHERE name = 'force_version_url'), counted.*"
          " FROM (VALUES (1)) AS one LEFT JOIN counted ON true",
  };
  return texts[static_cast<size_t>(statement)].c_str();
}

SqlAccountStore::SqlAccountStore(std::string display, const StoreOptions& options, int64_t defaultPollMillis)
    : display_(std::move(display)),
      clock_(options.clock != nullptr ? *options.clock : kSystemClock),
      pollMillis_(options.switchPollMillis >= 0 ? options.switchPollMillis : defaultPollMillis),
      connectionSetup_(options.connectionSetup),
      queuedHook_(options.queued),
      beforeBatchHook_(options.beforeBatch) {}

SqlAccountStore::~SqlAccountStore() = default;

void SqlAccountStore::SetError(std::string error) const {
  std::lock_guard lock(errorMutex_);
  lastError_ = std::move(error);
}

std::string SqlAccountStore::LastError() const {
  std::lock_guard lock(errorMutex_);
  return lastError_;
}

std::unique_ptr<SqlConnection> SqlAccountStore::Take(std::string* error) {
  {
    std::lock_guard lock(poolMutex_);
    if (!idle_.empty()) {
      auto connection = std::move(idle_.back());
      idle_.pop_back();
      return connection;
    }
  }
  return Connect(error);
}

void SqlAccountStore::Give(std::unique_ptr<SqlConnection> connection) {
  if (connection == nullptr || connection->Broken()) return;
  std::lock_guard lock(poolMutex_);
  idle_.push_back(std::move(connection));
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
  // A pooled connection may have lost its server while it was idle (a restart): that shows
  // at BEGIN, before anything was written, so one fresh connection is tried then.
  for (int attempt = 0; attempt < 2; ++attempt) {
    const std::unique_lock<std::mutex> turn = TransactionTurn();
    std::string error;
    auto connection = Take(&error);
    if (connection == nullptr) {
      SetError(error);
      return StoreOutcome::Failed;
    }
    if (!connection->Begin()) {
      SetError(connection->Error());
      if (connection->Broken() && attempt == 0) continue;
      Give(std::move(connection));  // kept when it is only busy
      return StoreOutcome::Failed;
    }
    StoreOutcome outcome = body(*connection);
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
    Give(std::move(connection));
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
  std::string error;
  auto connection = Take(&error);
  if (connection == nullptr) {
    SetError(error);
    return;
  }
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
  Give(std::move(connection));
}

SqlResult SqlAccountStore::Read(Sql statement, const std::vector<SqlArg>& args) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::string error;
    auto connection = Take(&error);
    if (connection == nullptr) {
      SetError(error);
      return {};
    }
    SqlResult result = connection->Run(statement, args);
    if (!result.ok) {
      SetError(connection->Error());
      // A read changes nothing, so one lost connection is worth one more try.
      if (connection->Broken() && attempt == 0) continue;
    }
    Give(std::move(connection));
    return result;
  }
  return {};
}

bool SqlAccountStore::Migrate(std::string* error) {
  auto fail = [&](SqlConnection* connection, const std::string& what) {
    if (error != nullptr) {
      *error = "database " + display_ + ": " + what + (connection != nullptr ? ": " + connection->Error() : "");
    }
    if (connection != nullptr) connection->Rollback();
    return false;
  };
  auto connection = Take(error);
  if (connection == nullptr) return false;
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
      if (version == latest) {
        Give(std::move(connection));
        return true;
      }
    }
  }
  if (!BeginSchemaChange(*connection)) return fail(connection.get(), "cannot lock the schema");
  const std::optional<int64_t> earlier = EarlierVersion(*connection);
  if (!earlier || !connection->Exec("CREATE TABLE IF NOT EXISTS schema_version (version BIGINT NOT NULL)")) {
    return fail(connection.get(), "cannot read the schema version");
  }
  const SqlResult recorded = connection->Run(Sql::SchemaVersion, {});
  if (!recorded.ok) return fail(connection.get(), "cannot read the schema version");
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
      return fail(connection.get(), "cannot upgrade the schema to version " + std::to_string(v + 1));
    }
  }
  if (!connection->Exec("DELETE FROM schema_version; INSERT INTO schema_version (version) VALUES (" +
                        std::to_string(latest) + ")") ||
      !RecordVersion(*connection, latest)) {
    return fail(connection.get(), "cannot record the schema version");
  }
  if (!connection->Commit()) return fail(connection.get(), "cannot commit the schema");
  Give(std::move(connection));
  return true;
}

bool SqlAccountStore::PruneWhenDue(SqlConnection& connection, int64_t now) {
  int64_t due = nextPruneAt_.load();
  if (now < due || !nextPruneAt_.compare_exchange_strong(due, now + kPruneEverySeconds)) return true;
  return connection.Run(Sql::PruneSigns, {now}).ok;
}

StoreOutcome SqlAccountStore::Claim(SqlConnection& connection, const SignClaim* claim, int64_t now) {
  if (claim == nullptr) return StoreOutcome::Done;
  if (!PruneWhenDue(connection, now)) return StoreOutcome::Failed;
  const SqlResult claimed = connection.Run(Sql::ClaimSign, {claim->route, claim->sign, claim->expiresAt});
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
    if (const StoreOutcome claimed = Claim(connection, claim, now); claimed != StoreOutcome::Done) return claimed;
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
  std::string error;
  auto connection = Take(&error);
  if (connection == nullptr) {
    SetError(error);
    return StoreOutcome::Failed;
  }
  // Pruning is a statement of its own here, run first as in the transaction: a database that
  // cannot delete the old signs cannot claim a new one either.
  StoreOutcome outcome = StoreOutcome::Failed;
  if (PruneWhenDue(*connection, now)) {
    const SqlResult answer =
        connection->Run(Sql::ClaimAndCountLogin, {claim.route, claim.sign, claim.expiresAt, now, uid});
    if (answer.ok && answer.rows.size() == 1 && answer.rows[0].size() == 10) {
      const std::vector<std::string>& row = answer.rows[0];
      outcome = row[0] == "done" ? StoreOutcome::Done
                : row[0] == "replayed" ? StoreOutcome::Replayed
                                       : StoreOutcome::NoAccount;
      if (outcome == StoreOutcome::Done) {
        out->account = AccountOf({row.begin() + 4, row.end()});
        out->switches = Switches{};
        SetSwitch("cash_out", row[1], &out->switches);
        SetSwitch("force_version", row[2], &out->switches);
        SetSwitch("force_version_url", row[3], &out->switches);
      }
    }
  }
  if (outcome == StoreOutcome::Failed) SetError(connection->Error());
  Give(std::move(connection));
  return outcome;
}

StoreResult<LoginRecord> SqlAccountStore::RecordLogin(const std::string& uid, int64_t now, const SignClaim* claim) {
  StoreResult<LoginRecord> result;
  if (claim != nullptr && LogsInWithOneStatement()) {
    result.outcome = ClaimAndCountLogin(uid, now, *claim, &result.value);
    return result;
  }
  result.outcome = InTransaction([&](SqlConnection& connection) {
    if (const StoreOutcome claimed = Claim(connection, claim, now); claimed != StoreOutcome::Done) return claimed;
    return CountLogin(connection, uid, now, &result.value);
  });
  return result;
}

StoreResult<LoginRecord> SqlAccountStore::CreateAccountAndLogIn(int64_t now, const SignClaim* claim) {
  StoreResult<LoginRecord> result;
  result.outcome = InTransaction([&](SqlConnection& connection) {
    if (const StoreOutcome claimed = Claim(connection, claim, now); claimed != StoreOutcome::Done) return claimed;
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
  const int64_t now = clock_.NowUnixMillis() / 1000;
  result.outcome = InTransaction([&](SqlConnection& connection) {
    if (const StoreOutcome claimed = Claim(connection, claim, now); claimed != StoreOutcome::Done) return claimed;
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
  std::string error;
  auto connection = Take(&error);
  if (connection == nullptr) {
    SetError(error);
    return std::nullopt;
  }
  switches = LoadSwitches(*connection);
  if (!switches) SetError(connection->Error());
  Give(std::move(connection));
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
