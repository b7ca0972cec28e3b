#pragma once
// The account server's answers, apart from HTTP: one signed GET (path and raw query) in,
// one answer envelope {"code", "msg", "data"} out. A request that fails a check gets a
// non-zero code and a message; nothing a client sends can crash it.
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "account_store.h"
#include "platform/time/wall_clock.h"
#include "server_settings.h"

namespace dg::accountd {

// Codes of the envelope. 0 is success; the rest say which check failed.
enum class AnswerCode : int {
  Ok = 0,
  MalformedQuery = 1001,  // not key=value pairs, a broken escape, a repeated key, a missing parameter
  UnknownAppKey = 1002,
  BadSign = 1003,
  StaleTimestamp = 1004,  // more than the window away from the server's clock
  UnknownUid = 1005,
  UidRequired = 1006,
  ServerError = 1500,  // the database failed
  UnknownPath = 404,
  TooManyRequests = 1429,  // the front refused it: too many registrations from one address
};

// True when `path` is the registration call, as Handle routes it (the front limits how
// often one address may make it).
bool IsRegistration(std::string_view path);
// True when the request would open an account: a registration, or a login that names no
// uid. The front rations both with one allowance per client address.
bool OpensAnAccount(std::string_view path, std::string_view rawQuery);
// The name of the game's route `path` is ("register", "login", "userinfo"); empty for any other.
std::string_view ApiRouteName(std::string_view path);

struct ServiceAnswer {
  int httpStatus = 200;
  std::string body;  // the JSON envelope
  AnswerCode code = AnswerCode::Ok;
  std::string uid;  // the account the request concerned, when known (for the log)
  std::string msg;
};

// An app the server accepts requests from: its key and its signing secret.
struct AppCredential {
  std::string appKey;
  std::string secret;
};

// The apps `settings` names: the current one, then the previous one while a rotation lasts.
std::vector<AppCredential> AppsOf(const ServerSettings& settings);

// `text` fit for a log line: every known app key and every sign taken out, whatever the
// client wrapped them in (a path, a piece of a query that did not parse).
std::string RedactedForLog(std::string_view text, const std::vector<AppCredential>& apps);

class AccountService {
 public:
  AccountService(const ServerSettings& settings, AccountStore& store, const WallClock& clock);

  // Answers a GET of `path` (leading slashes collapse to one) with the raw query text
  // (after the '?'), and writes the request's log line. Callable from several threads.
  ServiceAnswer Handle(std::string_view path, std::string_view rawQuery);

  // The apps of re-read settings, from the next request on (a reload); callable while
  // requests are being answered.
  void SetApps(std::vector<AppCredential> apps);
  // The store the answers come from (the front asks it whether the database answers).
  AccountStore& store() { return store_; }

 private:
  std::shared_ptr<const std::vector<AppCredential>> Apps() const;

  const ServerSettings& settings_;
  AccountStore& store_;
  const WallClock& clock_;
  mutable std::mutex appsMutex_;
  std::shared_ptr<const std::vector<AppCredential>> apps_;
};

}  // namespace dg::accountd
