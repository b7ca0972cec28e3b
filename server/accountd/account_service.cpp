#include "account_service.h"

#include <nlohmann/json.hpp>
#include <openssl/crypto.h>

#include <charconv>
#include <optional>
#include <set>

#include "account/request_signer.h"
#include "platform/log/log.h"
#include "platform/drivers/net/url_escape.h"

namespace dg::accountd {
namespace {

using Json = nlohmann::ordered_json;

enum class Route { Register, Login, UserInfo };

struct Refusal {
  AnswerCode code;
  std::string msg;
};

// The route's name in a sign's claim (the store takes a sign once whatever the route).
const char* RouteName(Route route) {
  switch (route) {
    case Route::Register: return "register";
    case Route::Login: return "login";
    case Route::UserInfo: return "userinfo";
  }
  return "";
}

std::optional<Route> RouteOf(std::string_view path) {
  // The game joins a base URL that may end in "/" with paths that begin with one.
  while (path.size() > 1 && path[0] == '/' && path[1] == '/') path.remove_prefix(1);
  if (path == "/api_v2/auth/register") return Route::Register;
  if (path == "/api_v2/auth/login") return Route::Login;
  if (path == "/api_v2/h5/userinfo") return Route::UserInfo;
  return std::nullopt;
}

// Client text made safe for one log line: printable ASCII only, bounded.
std::string ForLog(std::string_view text) {
  std::string out;
  for (char c : text.substr(0, 120)) out.push_back(c >= 0x20 && c < 0x7f ? c : '?');
  if (text.size() > 120) out += "...";
  return out;
}

// Splits "k=v&k=v" strictly: every piece has a key and "=", escapes are whole, no key
// appears twice (a repeated key could be read two ways by two readers).
// Pieces are quoted back to the client as it sent them, and to the log without its secrets.
std::optional<RequestParams> ParseQuery(std::string_view raw, const std::vector<AppCredential>& apps,
                                        Refusal& refusal) {
  RequestParams params;
  std::set<std::string> seen;
  if (raw.empty()) {
    refusal = {AnswerCode::MalformedQuery, "malformed query: empty"};
    return std::nullopt;
  }
  size_t start = 0;
  while (start <= raw.size()) {
    size_t end = raw.find('&', start);
    if (end == std::string_view::npos) end = raw.size();
    const std::string_view piece = raw.substr(start, end - start);
    const size_t equals = piece.find('=');
    if (equals == std::string_view::npos || equals == 0) {
      refusal = {AnswerCode::MalformedQuery,
                 "malformed query: expected key=value, got '" + ForLog(RedactedForLog(piece, apps)) + "'"};
      return std::nullopt;
    }
    auto key = UrlUnescape(piece.substr(0, equals));
    auto value = UrlUnescape(piece.substr(equals + 1));
    if (!key || !value || key->empty()) {
      refusal = {AnswerCode::MalformedQuery,
                 "malformed query: broken escape in '" + ForLog(RedactedForLog(piece, apps)) + "'"};
      return std::nullopt;
    }
    if (!seen.insert(*key).second) {
      refusal = {AnswerCode::MalformedQuery,
                 "malformed query: parameter '" + ForLog(RedactedForLog(*key, apps)) + "' repeated"};
      return std::nullopt;
    }
    params.emplace_back(std::move(*key), std::move(*value));
    start = end + 1;
  }
  return params;
}

const std::string* Find(const RequestParams& params, std::string_view key) {
  for (const auto& [name, value] : params) {
    if (name == key) return std::get_if<std::string>(&value);
  }
  return nullptr;
}

// The "timestamp" of a request that passed Check.
int64_t StampOf(const RequestParams& params) {
  const std::string& text = *Find(params, "timestamp");
  int64_t stamp = 0;
  std::from_chars(text.data(), text.data() + text.size(), stamp);
  return stamp;
}

bool SameText(const std::string& a, const std::string& b) {
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// The common checks of every request: well formed, one of our apps, signed with that app's
// secret, fresh. During a rotation an app key may have two secrets, or two keys one each.
std::optional<Refusal> Check(const RequestParams& params, const std::vector<AppCredential>& apps, int64_t window,
                             int64_t now) {
  for (const char* key : {"timestamp", "app_key", "version", "sign"}) {
    if (Find(params, key) == nullptr) {
      return Refusal{AnswerCode::MalformedQuery, std::string("malformed query: parameter '") + key + "' missing"};
    }
  }
  const std::string& stampText = *Find(params, "timestamp");
  int64_t stamp = 0;
  const auto [end, error] = std::from_chars(stampText.data(), stampText.data() + stampText.size(), stamp);
  if (error != std::errc() || end != stampText.data() + stampText.size()) {
    return Refusal{AnswerCode::MalformedQuery, "malformed query: parameter 'timestamp' must be whole seconds"};
  }
  const std::string& appKey = *Find(params, "app_key");
  RequestParams signedPart;
  for (const auto& entry : params) {
    if (entry.first != "sign") signedPart.push_back(entry);
  }
  bool known = false;
  bool signedByIt = false;
  for (const AppCredential& app : apps) {
    if (!SameText(appKey, app.appKey)) continue;
    known = true;
    signedByIt = signedByIt || SameText(*Find(params, "sign"), GetSign(signedPart, app.secret));
  }
  if (!known) return Refusal{AnswerCode::UnknownAppKey, "unknown app key"};
  if (!signedByIt) return Refusal{AnswerCode::BadSign, "bad sign"};
  if (stamp < now - window || stamp > now + window) {
    return Refusal{AnswerCode::StaleTimestamp, "stale timestamp"};
  }
  return std::nullopt;
}

Json LoginData(const Account& account, bool cashOut, const ForceVersion& force) {
  Json data;
  data["uid"] = account.uid;
  data["has_black_list"] = account.blackListed;
  data["force_version"] = force.version;
  data["force_version_url"] = force.url;
  data["has_not_global_draw"] = !cashOut;
  return data;
}

Json UserInfoData(const Account& account) {
  Json data;
  data["invitation_code"] = account.invitationCode;
  data["from_invitation_code"] = "";
  data["invitation_amount"] = 0;
  data["invitation_reward"] = 0;
  data["param_images"] = "";
  data["param_name"] = "";
  data["data_key"] = "";
  data["invitation_url"] = "";
  data["invitation_reawrd_amount"] = "0";
  data["fill_invitation_reawrd_amount"] = "0";
  return data;
}

}  // namespace

bool IsRegistration(std::string_view path) { return RouteOf(path) == Route::Register; }

std::vector<AppCredential> AppsOf(const ServerSettings& settings) {
  std::vector<AppCredential> apps{{settings.appKey, settings.secret}};
  if (!settings.previousSecret.empty()) {
    apps.push_back(
        {settings.previousAppKey.empty() ? settings.appKey : settings.previousAppKey, settings.previousSecret});
  }
  return apps;
}

std::string RedactedForLog(std::string_view text, const std::vector<AppCredential>& apps) {
  // Read as a server reads it, escapes decoded, so that an escaped key is found too.
  std::string out;
  auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); };
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) && hex(text[i + 2])) {
      out.push_back(static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16)));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  auto replaceAll = [&out](const std::string& secret) {
    // A key shorter than this would blot out ordinary words; no real key is that short.
    if (secret.size() < 4) return;
    for (size_t at = out.find(secret); at != std::string::npos; at = out.find(secret, at + 3)) {
      out.replace(at, secret.size(), "***");
    }
  };
  for (const AppCredential& app : apps) {
    replaceAll(app.appKey);
    replaceAll(app.secret);
  }
  // The values of the secret parameters, however long.
  for (const std::string name : {"app_key=", "sign="}) {
    for (size_t at = out.find(name); at != std::string::npos; at = out.find(name, at + 1)) {
      const size_t start = at + name.size();
      size_t end = start;
      while (end < out.size() && out[end] != '&' && out[end] != '\'' && out[end] != ' ') ++end;
      if (end > start) out.replace(start, end - start, "***");
    }
  }
  // A sign on its own (40 hexadecimal digits; uids have 16).
  size_t run = 0;
  for (size_t i = 0; i <= out.size(); ++i) {
    if (i < out.size() && hex(out[i])) {
      ++run;
      continue;
    }
    if (run >= 32) {
      out.replace(i - run, run, "***");
      i = i - run + 3;
    }
    run = 0;
  }
  return out;
}

bool OpensAnAccount(std::string_view path, std::string_view rawQuery) {
  const std::optional<Route> route = RouteOf(path);
  if (route == Route::Register) return true;
  if (route != Route::Login) return false;
  // Read as Handle reads it: a query it would refuse opens nothing.
  // The refusal's text is not used here, so no key needs to be known to leave it out.
  Refusal refusal{AnswerCode::Ok, ""};
  const std::vector<AppCredential> noApps;
  const std::optional<RequestParams> params = ParseQuery(rawQuery, noApps, refusal);
  if (!params) return false;
  const std::string* uid = Find(*params, "uid");
  return uid == nullptr || uid->empty();
}

std::string_view ApiRouteName(std::string_view path) {
  const std::optional<Route> route = RouteOf(path);
  return route ? std::string_view(RouteName(*route)) : std::string_view();
}

AccountService::AccountService(const ServerSettings& settings, AccountStore& store, const WallClock& clock)
    : settings_(settings),
      store_(store),
      clock_(clock),
      apps_(std::make_shared<const std::vector<AppCredential>>(AppsOf(settings))) {}

void AccountService::SetApps(std::vector<AppCredential> apps) {
  auto fresh = std::make_shared<const std::vector<AppCredential>>(std::move(apps));
  std::lock_guard lock(appsMutex_);
  apps_ = std::move(fresh);
}

std::shared_ptr<const std::vector<AppCredential>> AccountService::Apps() const {
  std::lock_guard lock(appsMutex_);
  return apps_;
}

ServiceAnswer AccountService::Handle(std::string_view path, std::string_view rawQuery) {
  ServiceAnswer answer;
  Json data;
  auto refuse = [&](AnswerCode code, std::string msg) {
    answer.code = code;
    answer.msg = std::move(msg);
  };

  const std::shared_ptr<const std::vector<AppCredential>> apps = Apps();
  const std::optional<Route> route = RouteOf(path);
  const int64_t now = clock_.NowUnixMillis() / 1000;
  if (!route) {
    answer.httpStatus = 404;
    refuse(AnswerCode::UnknownPath, "unknown path");
  } else {
    Refusal refusal{AnswerCode::Ok, ""};
    const std::optional<RequestParams> params = ParseQuery(rawQuery, *apps, refusal);
    if (params) {
      if (const std::string* uid = Find(*params, "uid")) answer.uid = *uid;
      if (auto failed = Check(*params, *apps, settings_.timestampWindowSeconds, now)) refusal = *failed;
    }
    if (refusal.code != AnswerCode::Ok) {
      refuse(refusal.code, refusal.msg);
    } else {
      // A request that names an account is accepted once, on whichever route: its sign is
      // remembered until its timestamp can no longer pass the window, by every instance on
      // the same database.
      // One without a uid (a fresh install registering, or logging in to open an account)
      // carries nothing that tells one install from another: two new players of the same
      // version in the same second send the very same signed request, and refusing the
      // second would turn a real player away. Those are held back by the front's limit on
      // registrations per client address instead.
      const SignClaim signClaim{RouteName(*route), *Find(*params, "sign"),
                                StampOf(*params) + settings_.timestampWindowSeconds};
      const SignClaim* claim = answer.uid.empty() ? nullptr : &signClaim;
      auto storeRefusal = [&](StoreOutcome outcome) {
        if (outcome == StoreOutcome::Replayed) {
          refuse(AnswerCode::BadSign, "sign already used");
        } else if (outcome == StoreOutcome::NoAccount) {
          refuse(AnswerCode::UnknownUid, "unknown uid");
        } else {
          refuse(AnswerCode::ServerError, "server error");
        }
      };
      if (*route == Route::Register) {
        const auto created = store_.CreateAccount(now, claim);
        if (created.done()) {
          answer.uid = created.value.uid;
          data["uid"] = created.value.uid;
        } else {
          storeRefusal(created.outcome);
        }
      } else if (*route == Route::UserInfo) {
        if (answer.uid.empty()) {
          refuse(AnswerCode::UidRequired, "uid required");
        } else if (const auto counted = store_.RecordUserInfoRequest(answer.uid, claim); counted.done()) {
          data = UserInfoData(counted.value);
        } else {
          storeRefusal(counted.outcome);
        }
      } else {
        // A login without a uid opens an account and logs it in.
        const auto login =
            answer.uid.empty() ? store_.CreateAccountAndLogIn(now, claim) : store_.RecordLogin(answer.uid, now, claim);
        if (login.done()) {
          answer.uid = login.value.account.uid;
          data = LoginData(login.value.account, login.value.switches.cashOut, login.value.switches.force);
        } else {
          storeRefusal(login.outcome);
        }
      }
    }
  }

  Json envelope;
  envelope["code"] = static_cast<int>(answer.code);
  envelope["msg"] = answer.code == AnswerCode::Ok ? std::string("ok") : answer.msg;
  if (answer.code == AnswerCode::Ok) envelope["data"] = data;
  answer.body = envelope.dump(-1, ' ', false, Json::error_handler_t::replace);

  std::string line = "accountd: " + ForLog(RedactedForLog(path, *apps)) + " ";
  line += answer.code == AnswerCode::Ok
              ? std::string("ok")
              : "refused " + std::to_string(static_cast<int>(answer.code)) + " (" + answer.msg + ")";
  line += " uid=" + (answer.uid.empty() ? std::string("-") : ForLog(RedactedForLog(answer.uid, *apps)));
  if (answer.code == AnswerCode::ServerError) line += " database: " + store_.LastError();
  if (answer.code == AnswerCode::Ok) {
    log::Info(line);
  } else {
    log::Warning(line);
  }
  return answer;
}

}  // namespace dg::accountd
