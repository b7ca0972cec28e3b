#include "account_store.h"

#include <openssl/rand.h>
#include <sqlite3.h>

#include <array>
#include <utility>

namespace dg::accountd {
namespace {

// Schema versions, in order; append, never reorder. Each entry brings the file from the
// version before it to its own.
constexpr std::array<const char*, 1> kMigrations = {
    // 1: accounts with their counters, and the operator's switches.
    "CREATE TABLE accounts ("
    "  uid TEXT PRIMARY KEY NOT NULL,"
    "  invitation_code TEXT NOT NULL,"
    "  created_at INTEGER NOT NULL,"
    "  black_listed INTEGER NOT NULL DEFAULT 0,"
    "  logins INTEGER NOT NULL DEFAULT 0,"
    "  last_login_at INTEGER,"
    "  userinfo_requests INTEGER NOT NULL DEFAULT 0);"
    "CREATE TABLE switches (name TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL);",
};

// A prepared statement that finalizes itself.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) { ok_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) == SQLITE_OK; }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& Bind(int index, const std::string& text) {
    ok_ = ok_ &&
          sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) == SQLITE_OK;
    return *this;
  }
  Statement& Bind(int index, int64_t number) {
    ok_ = ok_ && sqlite3_bind_int64(stmt_, index, number) == SQLITE_OK;
    return *this;
  }
  // SQLITE_ROW, SQLITE_DONE, or an error code.
  int Step() { return ok_ ? sqlite3_step(stmt_) : SQLITE_ERROR; }
  std::string Text(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return text == nullptr ? std::string() : std::string(text, sqlite3_column_bytes(stmt_, column));
  }
  int64_t Int(int column) const { return sqlite3_column_int64(stmt_, column); }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  bool ok_ = false;
};

std::string RandomText(size_t length, std::string_view alphabet) {
  std::string bytes(length, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(length)) != 1) return {};
  std::string text;
  for (char b : bytes) text.push_back(alphabet[static_cast<unsigned char>(b) % alphabet.size()]);
  return text;
}

}  // namespace

std::unique_ptr<AccountStore> AccountStore::Open(const std::string& path, std::string* error) {
  sqlite3* db = nullptr;
  const int rc =
      sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
  auto fail = [&](const std::string& what) -> std::unique_ptr<AccountStore> {
    if (error != nullptr) {
      *error = "database " + path + ": " + what + ": " + (db != nullptr ? sqlite3_errmsg(db) : "out of memory");
    }
    if (db != nullptr && !sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return nullptr;
  };
  if (rc != SQLITE_OK) return fail("cannot open");
  sqlite3_busy_timeout(db, 5000);
  if (sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr) != SQLITE_OK) {
    return fail("cannot set the journal mode");
  }
  // Bring the schema up to date in one transaction, so two processes opening a new file
  // at once cannot both migrate it.
  if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return fail("cannot lock");
  int64_t version = 0;
  {
    Statement query(db, "PRAGMA user_version");
    if (query.Step() == SQLITE_ROW) version = query.Int(0);
  }
  if (version > static_cast<int64_t>(kMigrations.size())) {
    return fail("schema version " + std::to_string(version) + " is newer than this server (" +
                std::to_string(kMigrations.size()) + ")");
  }
  for (auto v = static_cast<size_t>(version); v < kMigrations.size(); ++v) {
    const std::string setVersion = "PRAGMA user_version = " + std::to_string(v + 1);
    if (sqlite3_exec(db, kMigrations[v], nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(db, setVersion.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
      return fail("cannot upgrade the schema to version " + std::to_string(v + 1));
    }
  }
  if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return fail("cannot commit the schema");
  return std::unique_ptr<AccountStore>(new AccountStore(db, path));
}

AccountStore::~AccountStore() { sqlite3_close(db_); }

std::string AccountStore::LastError() const {
  std::lock_guard lock(mutex_);
  return sqlite3_errmsg(db_);
}

std::optional<Account> AccountStore::CreateAccount(int64_t now) {
  std::lock_guard lock(mutex_);
  for (int attempt = 0; attempt < 5; ++attempt) {
    Account account;
    account.uid = RandomText(16, "0123456789abcdef");
    account.invitationCode = RandomText(8, "ABCDEFGHJKLMNPQRSTUVWXYZ23456789");
    account.createdAt = now;
    if (account.uid.empty() || account.invitationCode.empty()) return std::nullopt;
    Statement insert(db_, "INSERT INTO accounts (uid, invitation_code, created_at) VALUES (?, ?, ?)");
    const int rc = insert.Bind(1, account.uid).Bind(2, account.invitationCode).Bind(3, now).Step();
    if (rc == SQLITE_DONE) return account;
    if (rc != SQLITE_CONSTRAINT) return std::nullopt;  // a uid clash draws again
  }
  return std::nullopt;
}

std::optional<Account> AccountStore::Find(const std::string& uid, bool* failed) {
  std::lock_guard lock(mutex_);
  Statement query(db_,
                  "SELECT uid, invitation_code, created_at, black_listed, logins, userinfo_requests "
                  "FROM accounts WHERE uid = ?");
  const int rc = query.Bind(1, uid).Step();
  if (failed != nullptr) *failed = rc != SQLITE_ROW && rc != SQLITE_DONE;
  if (rc != SQLITE_ROW) return std::nullopt;
  Account account;
  account.uid = query.Text(0);
  account.invitationCode = query.Text(1);
  account.createdAt = query.Int(2);
  account.blackListed = query.Int(3) != 0;
  account.logins = query.Int(4);
  account.userInfoRequests = query.Int(5);
  return account;
}

bool AccountStore::RecordLogin(const std::string& uid, int64_t now) {
  std::lock_guard lock(mutex_);
  Statement update(db_, "UPDATE accounts SET logins = logins + 1, last_login_at = ? WHERE uid = ?");
  return update.Bind(1, now).Bind(2, uid).Step() == SQLITE_DONE && sqlite3_changes(db_) == 1;
}

bool AccountStore::RecordUserInfoRequest(const std::string& uid) {
  std::lock_guard lock(mutex_);
  Statement update(db_, "UPDATE accounts SET userinfo_requests = userinfo_requests + 1 WHERE uid = ?");
  return update.Bind(1, uid).Step() == SQLITE_DONE && sqlite3_changes(db_) == 1;
}

bool AccountStore::SetBlackListed(const std::string& uid, bool on) {
  std::lock_guard lock(mutex_);
  Statement update(db_, "UPDATE accounts SET black_listed = ? WHERE uid = ?");
  return update.Bind(1, int64_t{on ? 1 : 0}).Bind(2, uid).Step() == SQLITE_DONE && sqlite3_changes(db_) == 1;
}

std::optional<std::string> AccountStore::GetSwitch(const std::string& name, bool* failed) {
  std::lock_guard lock(mutex_);
  Statement query(db_, "SELECT value FROM switches WHERE name = ?");
  const int rc = query.Bind(1, name).Step();
  *failed = rc != SQLITE_ROW && rc != SQLITE_DONE;
  if (rc != SQLITE_ROW) return std::nullopt;
  return query.Text(0);
}

bool AccountStore::SetSwitch(const std::string& name, const std::string& value) {
  std::lock_guard lock(mutex_);
  Statement upsert(db_,
                   "INSERT INTO switches (name, value) VALUES (?, ?) "
                   "ON CONFLICT(name) DO UPDATE SET value = excluded.value");
  return upsert.Bind(1, name).Bind(2, value).Step() == SQLITE_DONE;
}

std::optional<bool> AccountStore::CashOut() {
  bool failed = false;
  const auto value = GetSwitch("cash_out", &failed);
  if (failed) return std::nullopt;
  return !value || *value != "off";
}

bool AccountStore::SetCashOut(bool on) { return SetSwitch("cash_out", on ? "on" : "off"); }

std::optional<ForceVersion> AccountStore::GetForceVersion() {
  bool failedVersion = false;
  bool failedUrl = false;
  const auto version = GetSwitch("force_version", &failedVersion);
  const auto url = GetSwitch("force_version_url", &failedUrl);
  if (failedVersion || failedUrl) return std::nullopt;
  return ForceVersion{version.value_or(""), url.value_or("")};
}

bool AccountStore::SetForceVersion(const ForceVersion& force) {
  // Both values change together or neither does.
  std::lock_guard lock(mutex_);
  if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
  const bool ok = SetSwitch("force_version", force.version) && SetSwitch("force_version_url", force.url);
  return sqlite3_exec(db_, ok ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
}

}  // namespace dg::accountd
