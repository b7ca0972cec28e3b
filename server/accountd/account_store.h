#pragma once
// The server's accounts and switches in one SQLite file. Every call reads or writes the
// file at once, so an operator's change (from another process on the same file) is seen
// by the next request without a restart.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

struct sqlite3;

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

class AccountStore {
 public:
  // Opens (creating if needed) and brings the schema up to date; nullptr and `error`
  // naming the file and what failed otherwise.
  static std::unique_ptr<AccountStore> Open(const std::string& path, std::string* error);
  ~AccountStore();
  AccountStore(const AccountStore&) = delete;
  AccountStore& operator=(const AccountStore&) = delete;

  // A new account with a fresh random uid; nullopt when the file could not be written.
  std::optional<Account> CreateAccount(int64_t now);
  // nullopt: no such account (or the file could not be read; `failed` tells which).
  std::optional<Account> Find(const std::string& uid, bool* failed = nullptr);
  bool RecordLogin(const std::string& uid, int64_t now);
  bool RecordUserInfoRequest(const std::string& uid);
  // False when there is no such account or the file could not be written.
  bool SetBlackListed(const std::string& uid, bool on);

  // The global cash-out switch: on unless an operator turned it off.
  std::optional<bool> CashOut();
  bool SetCashOut(bool on);
  std::optional<ForceVersion> GetForceVersion();
  bool SetForceVersion(const ForceVersion& force);

  const std::string& path() const { return path_; }
  // The last SQLite error text, for log lines.
  std::string LastError() const;

 private:
  AccountStore(sqlite3* db, std::string path) : db_(db), path_(std::move(path)) {}
  std::optional<std::string> GetSwitch(const std::string& name, bool* failed);
  bool SetSwitch(const std::string& name, const std::string& value);

  mutable std::recursive_mutex mutex_;  // one connection; held across a transaction
  sqlite3* db_;
  std::string path_;
};

}  // namespace dg::accountd
