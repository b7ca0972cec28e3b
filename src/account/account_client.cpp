/*
 * Runs the account login as a chain of routines on one component: WaitForLogin obtains a user id,
 * sends the login, and requestGet routes each answer back to the handler that applies it. The
 * routine and the handlers speak only through shared fields: UserId_ goes into the next signed
 * request, while loginAnswered_ and loginFailure_ say how the login ended. Each step therefore has
 * to finish before the next request is built, and only one flow may run at a time. An answered
 * login is also remembered, which is what lets PlayOffline start the game later without the server
 * and retry in the background.
 */
#include "account/account_client.h"

#include <utility>

#include "account/http_helper.h"
#include "core/game_settings.h"
#include "core/time_helper.h"
#include "platform/engine/game_object.h"
#include "platform/engine/resources.h"
#include "platform/engine/world.h"
#include "platform/host/host.h"
#include "platform/log/log.h"
#include "services/account_ids.h"
#include "services/cash_out_switch.h"
#include "services/game_service.h"
#include "services/remembered_login.h"
#include "services/stored_keys.h"

namespace dg {
namespace {

constexpr char kRegisterPath[] = "/api_v2/auth/register";
constexpr char kLoginPath[] = "/api_v2/auth/login";
constexpr char kUserInfoPath[] = "/api_v2/h5/userinfo";

const char* TrueFalse(bool value) { return value ? "True" : "False"; }

// The application's version text: sent with every request and compared with the version
// the server demands. The program's own unless the settings say another.
std::string AppVersion() {
  const std::string& configured = GameConfig().account.version;
  return configured.empty() ? host().version : configured;
}

// Waits until the request has finished. Made here rather than braced inside the co_await:
// GCC 12 destroys a lambda that holds a shared_ptr twice when it is built in the awaited
// expression itself.
WaitUntil Finished(const std::shared_ptr<AccountClient::PendingRequest>& request) {
  // The predicate keeps its own share of the record, so the record outlives the caller's pointer
  // for as long as it is polled.
  return WaitUntil{[request] { return request->finished; }};
}

WaitUntil WhenTimeSynced(const AccountClient* sdk) {
  return WaitUntil{[sdk] { return sdk->timeSynced; }};
}

// Gives the code alone when there is no message: a plain status 302 reads "302", while a failure
// with a description reads as its code, a space and the description.
std::string Describe(const ResponseError& e) {
  return std::to_string(e.errCode()) + (e.errMsg() ? " " + *e.errMsg() : std::string());
}

}  // namespace

// The cached pointer answers all calls after the first. Otherwise the live roots are searched
// before anything is created, so a component placed in a scene is preferred over a new object.
// Callers must be ready for nullptr, which means that no World is running.
AccountClient* AccountClient::Instance() {
  if (_instance) return _instance;
  if (!World::HasCurrent()) {
    log::Error("AccountClient::Instance: no World is running");
    return nullptr;
  }
  World& world = World::Current();
  for (const auto& root : world.roots()) {
    if (root->destroyed()) continue;
    if (AccountClient* found = root->GetComponentInChildren<AccountClient>(true)) {
      _instance = found;
      return found;
    }
  }
  GameObject* object = world.CreateObject("TarnSDK");
  world.DontDestroyOnLoad(object);
  AccountClient* created = object->AddComponent<AccountClient>();
  _instance = created;
  return created;
}

// The first component to wake becomes the instance, and a later one does not replace it. The base
// URL is copied here, so a settings change after this point does not reach apiHost by itself.
void AccountClient::Awake() {
  if (!_instance) _instance = this;
  SetHideEntrace(false);
  apiHost = GameConfig().account.base_url;
}

void AccountClient::OnDisable() {
  // Routines stop with the object; a flow cut short is no longer running.
  flowRunning_ = false;
}

void AccountClient::OnDestroy() {
  // Only the registered component clears the pointer; destroying a second one must not make
  // Instance() forget the first.
  if (_instance == this) _instance = nullptr;
}

// ---------------------------------------------------------------- signing

SigningKeys AccountClient::Keys() const {
  // Snapshot of the signing state at the moment a request is built; later changes to UserId_ or
  // timediff affect only later requests. Missing keys become empty text rather than an error,
  // whereas an absent user id stays absent, so the request carries no uid parameter at all.
  SigningKeys keys;
  keys.appKey = appKey.value_or("");
  keys.appSecret = appSecret.value_or("");
  keys.userId = UserId_;
  keys.timediff = timediff;
  keys.version = AppVersion();
  return keys;
}

std::optional<std::string> AccountClient::BuildRequestData(const RequestParams* data, bool json) const {
  return dg::BuildRequestData(Keys(), data, json);
}

std::string AccountClient::GetSign(const RequestParams& data) const {
  return dg::GetSign(data, appSecret.value_or(""));
}

int64_t AccountClient::GetTimestamp() { return dg::GetTimestamp(); }

void AccountClient::Init(std::string key, std::string secret) {
  appKey = std::move(key);
  appSecret = std::move(secret);
}

void AccountClient::StoreUserId(const std::string& uid) { account_ids::StoreUserId(uid); }

// ---------------------------------------------------------------- the flow

void AccountClient::StartRegister() {
  // Two flows at once would overwrite each other's UserId_, loginAnswered_ and loginFailure_, and
  // one could then report the other's result.
  if (flowRunning_) {
    log::Warning("AccountClient: a login is already in progress; StartRegister ignored");
    return;
  }
  StartRoutine(WaitForLogin());
}

Routine AccountClient::WaitForLogin() {
  flowRunning_ = true;
  loginAnswered_ = false;
  // Cleared so that a registration is signed without a uid. TryRegister puts the stored id back
  // when there is one.
  SetUserId(std::nullopt);
  if (!timeSynced) co_await WhenTimeSynced(this);

  // A null result means that the stored id was taken and there is no answer to wait for.
  const std::shared_ptr<PendingRequest> registration = TryRegister();
  if (registration) {
    co_await Finished(registration);
  } else {
    co_await NextFrame{};
  }

  // Built only now, because the query is signed with the UserId_ that the registration answer or
  // the store has just set. The login goes out even after a failed registration, then without a
  // uid.
  std::shared_ptr<PendingRequest> login = Login();
  co_await Finished(login);

  // The server no longer knows the stored account (its records were lost or reset): the
  // stored id can never log in again, so the install gets a new account, once per flow.
  // Everything the player has earned is in the device's store and stays as it is.
  if (!loginAnswered_ && UserId_ && loginFailure_ && !loginFailure_->http && loginFailure_->code == kUnknownUidCode) {
    log::Warning("AccountClient: the server does not know user id " + *UserId_ + "; registering anew");
    // The old id must go before Register signs its request. The stored copy is not erased here; it
    // is replaced once an answer brings a new uid. If this registration fails too, UserId_ stays
    // empty and the second login is sent without it.
    SetUserId(std::nullopt);
    const std::shared_ptr<PendingRequest> again = Register();
    co_await Finished(again);
    login = Login();
    co_await Finished(login);
  }
  // Cleared before LoginFailedAction runs, so that its handler may call StartRegister at once for
  // a retry without being ignored.
  flowRunning_ = false;

  // The login answer has already called LoginAction; without one the start-up screen
  // would wait for ever, so it is told, with the cause.
  if (!loginAnswered_) {
    log::Warning(LoginFailedAction ? "AccountClient: login failed; the start-up screen offers a retry"
                                   : "AccountClient: login failed; the game plays on offline and tries again later");
    if (LoginFailedAction) LoginFailedAction(LoginFailureCause());
  }
}

AccountClient::LoginFailure AccountClient::LoginFailureCause() const {
  // No record means that requestGet called neither handler, as with an unreadable body. The HTTP
  // record is tested before the code because a transport failure carries code 0. For example, a
  // refusal with code 1004 gives ClockWrong, and one with 1005 gives Refused.
  if (!loginFailure_) return LoginFailure::Refused;
  if (loginFailure_->http) return LoginFailure::NoConnection;
  if (loginFailure_->code == kStaleTimestampCode) return LoginFailure::ClockWrong;
  return LoginFailure::Refused;
}

std::shared_ptr<AccountClient::PendingRequest> AccountClient::TryRegister() {
  const Settings::Account& account = GameConfig().account;
  // Missing keys are only reported: the flow goes on with empty ones, and the login then ends
  // through the usual failure path.
  if (account.app_key.empty() || account.secret.empty()) {
    log::Error(
        "AccountClient: account.app_key and account.secret must be set in the settings file; the server will refuse");
  }
  Init(account.app_key, account.secret);

  const std::string stored = account_ids::StoredUserId();
  if (!stored.empty()) {
    SetUserId(stored);
    return nullptr;
  }
  return Register();
}

std::shared_ptr<AccountClient::PendingRequest> AccountClient::Register() {
  // No error handler is passed: a failed registration is logged by requestGet and leaves UserId_
  // unset, and the flow learns of trouble from the login that follows.
  return requestGet<ReqRegister>(
      kRegisterPath, BuildRequestData(nullptr, false), [this](const ReqRegister& answer) { OnRegisterAnswer(answer); },
      nullptr);
}

void AccountClient::OnRegisterAnswer(const ReqRegister& answer) {
  // The time is recorded for any answer with code 0, even one without a uid. In that case UserId_
  // stays unset unless debug is on.
  RegisterTime = TimeHelper::NowDate();
  account_ids::StoreRegisterTime(RegisterTime);
  if (!answer.uid.empty()) {
    StoreUserId(answer.uid);
    SetUserId(answer.uid);
  } else if (debug) {
    // Held in memory only and not stored, so it does not become the install's id at the next
    // launch.
    SetUserId("testuser");
  }
  log::Info("AccountClient: registered");
}

std::shared_ptr<AccountClient::PendingRequest> AccountClient::Login() {
  // Forgets the previous attempt, so that the cause reported at the end belongs to the last login
  // of the flow and not to an earlier refusal.
  loginFailure_.reset();
  return requestGet<ReqLogin>(
      kLoginPath, BuildRequestData(nullptr, false), [this](const ReqLogin& answer) { OnLoginAnswer(answer); },
      [this](const RequestFailure& failure) { loginFailure_ = failure; });
}

// Applies the whole answer before telling anyone: the version result, the switches and the end of
// offline play are in place when LoginAction runs, so its handler can read them. The user info of
// this login is requested only afterwards and is not there yet.
void AccountClient::OnLoginAnswer(const ReqLogin& answer) {
  loginAnswered_ = true;
  SetHideEntrace(answer.has_black_list);
  if (!answer.uid.empty()) StoreUserId(answer.uid);  // for the next launch; UserId stays
  // Versions compare as text, character by character: "1.10" sorts before "1.9".
  versionResult = !answer.force_version.empty() && answer.force_version > AppVersion() ? 1 : 0;
  updateUrl = answer.force_version_url;
  LoginCertify = !HideEntrace();
  // The server's flag is a negative one: has_not_global_draw true gives cashOut false, and a
  // missing member keeps its initial false, which leaves cash-out on.
  const bool cashOut = !answer.has_not_global_draw;
  CashOutSwitch::Set(cashOut);
  // This record is what PlayOffline reads; without it a start with no network is refused.
  RememberedLogin::Remember({cashOut, answer.has_black_list});
  if (GameService* game = GameService::Instance()) {
    if (game->PlayingOffline()) log::Info("AccountClient: logged in again; the game is online");
    game->EndPlayingOffline();
  }
  // Start-up scripts and their tests look for this line.
  log::Info(std::string("EntrySwitch:") + TrueFalse(cashOut));
  if (LoginAction) LoginAction();
  // Has to come after LoginCertify is set above, since a black-listed account skips the request.
  // With no callbacks the answer just fills UserInfo.
  SyncUserInfo(nullptr, nullptr);
}

bool AccountClient::PlayOffline() {
  const std::optional<RememberedLogin> last = RememberedLogin::Last();
  // This check and the next come before any change, so that a false result leaves the switches and
  // the game's mode as they were.
  if (!last) return false;
  GameService* game = GameService::Instance();
  if (!game) return false;
  SetHideEntrace(last->blackListed);
  LoginCertify = false;  // no user info without a login
  CashOutSwitch::Set(last->cashOut);
  game->StartPlayingOffline();
  log::Info(std::string("AccountClient: no network; playing offline on the last login's switches, EntrySwitch:") +
            TrueFalse(last->cashOut));
  // Started once the game is marked as offline, because the routine ends as soon as it finds that
  // mark gone.
  StartRoutine(LogInInBackground());
  return true;
}

Routine AccountClient::LogInInBackground() {
  for (;;) {
    // Waits first, so the first retry comes 30 seconds after going offline. With checks at 30 and
    // 60 seconds, a login answered at 40 ends the loop at 60 without another request.
    co_await WaitSeconds{kBackgroundLoginSeconds};
    GameService* game = GameService::Instance();
    if (!game || !game->PlayingOffline()) co_return;
    // A flow may outlast the interval; it is then left to finish and this round is skipped.
    if (!flowRunning_) StartRegister();
  }
}

void AccountClient::SyncUserInfo(UserInfoCallback callback, ErrorCallback onerror) {
  // Returns without calling either callback, so a caller must not wait for one when LoginCertify
  // is false.
  if (!LoginCertify) return;
  const RequestParams none;
  requestGet<RespUserInfo>(
      kUserInfoPath, BuildRequestData(&none, false),
      [this, callback = std::move(callback)](const RespUserInfo& info) {
        // Stored before the callback, which receives the component's own record and may also read
        // UserInfoLoaded.
        UserInfo = info;
        UserInfoLoaded = true;
        if (callback) callback(UserInfo);
      },
      [onerror = std::move(onerror)](const RequestFailure& failure) {
        // The refusal code is dropped here: the callback gets the HTTP failure, or an empty
        // optional when the server refused.
        if (onerror) onerror(failure.http);
      });
}

// ---------------------------------------------------------------- the request routine

template <class T>
std::shared_ptr<AccountClient::PendingRequest> AccountClient::requestGet(const std::string& path,
                                                                         const std::optional<std::string>& param,
                                                                         std::function<void(const T&)> onSuccess,
                                                                         const FailureCallback& onError) {
  // Shared by the caller, who polls it, and the handlers, which mark it. It is never null, and
  // each way of not sending marks it finished at once, so waiting on it cannot hang.
  auto pending = std::make_shared<PendingRequest>();
  if (!param) {
    log::Error("AccountClient: the parameters of " + path + " repeat a base key; nothing sent");
    pending->finished = true;
    return pending;
  }
  if (IsDebug) log::Info("AccountClient: GET " + path + ", " + HttpHelper::ForLog(*param));
  const std::string url = apiHost + path + "?" + *param;

  // Captures by value, because the routine calls this long after requestGet and its reference
  // parameters are gone.
  auto onText = [path, onSuccess, onError](const std::string& body) {
    ReqContainer<T> answer;
    std::string why;
    const bool readable = ReadReqContainer(body, answer, &why);
    // The answer's size and code only: its text holds the player's account.
    const std::string summary =
        HttpHelper::BodySize(body) + (readable ? ", code " + std::to_string(answer.code) : std::string(", unreadable"));
    log::Debug("AccountClient: the answer of " + path + " as " + T::TypeName + ": " + summary);
    // Calls neither onSuccess nor onError, so for a login loginFailure_ stays empty and the cause
    // becomes Refused.
    if (!readable) {
      log::Error("AccountClient: the answer of " + path + " is unusable: " + why);
    } else if (answer.code != 0) {
      if (IsDebug) log::Debug("AccountClient: " + path + " refused: " + summary);
      log::Warning("AccountClient: " + path + " refused with code " + std::to_string(answer.code) +
                   (answer.msg ? " (" + *answer.msg + ")" : std::string()));
      if (onError) onError(RequestFailure{std::nullopt, answer.code});
    } else {
      if (IsDebug) log::Debug("AccountClient: " + path + " done: " + summary);
      if (onSuccess) onSuccess(answer.data);
    }
  };
  auto onFailure = [path, onError](const ResponseError& error) {
    log::Warning("AccountClient: " + path + " failed: " + Describe(error));
    if (onError) onError(RequestFailure{error, 0});
  };
  // The request has finished once its handler returned; one that throws still ends it,
  // so the flow never waits for ever.
  auto guarded = [pending](auto handler) {
    return [pending, handler](const auto& value) {
      struct Finish {
        std::shared_ptr<PendingRequest> p;
        // The destructor runs after the handler, by return or by exception. A waiting flow thus
        // resumes only when the fields the handler sets are complete.
        ~Finish() { p->finished = true; }
      } finish{pending};
      handler(value);
    };
  };
  // A zero result means that no routine was started and no handler will run, so the record has to
  // be finished by hand.
  if (StartRoutine(HttpHelper::RequestGet(url, guarded(onText), guarded(onFailure))) == 0) {
    log::Error("AccountClient: " + path + " not sent: the TarnSDK object is inactive");
    pending->finished = true;
  }
  return pending;
}

}  // namespace dg
