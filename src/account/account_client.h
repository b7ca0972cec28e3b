#pragma once
// AccountClient: the game's account component. Once the start-up scene has seen that the device
// is online it registers the install with the account server (the first time only), logs
// in, applies the switches of the login answer — above all the cash-out switch
// (services/cash_out_switch.h) — and then fetches the account's user info. Every request is a
// signed GET through HttpHelper, run as a routine on this component.
//
// The app key, the signing secret and the server's base URL come from the settings file
// ([account]); nothing here holds a built-in value. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "account/answer_records.h"
#include "account/request_signer.h"
#include "account/response_error.h"
#include "platform/engine/component.h"
#include "platform/engine/routine.h"
#include "platform/time/date_time.h"

namespace dg {

class AccountClient final : public Component {
 public:
  using Action = std::function<void()>;
  using UserInfoCallback = std::function<void(const RespUserInfo&)>;
  // Receives the HTTP failure, or nothing when the server refused with a non-zero code.
  using ErrorCallback = std::function<void(const std::optional<ResponseError>&)>;

  // A request the flow waits for: finished once its callbacks have returned (or it could
  // not be sent at all).
  struct PendingRequest {
    bool finished = false;
  };

  // When true, request paths, parameters and results are also logged.
  static inline bool IsDebug = false;
  // When true, a registration answer without a user id gives the user id "testuser".
  static inline bool debug = false;

  // The component: the one in the loaded scenes, else a new one on an object "TarnSDK"
  // kept across scene loads. nullptr (with an error line) when no World runs.
  static AccountClient* Instance();
  // The component if one exists; never creates it.
  static AccountClient* Existing() { return _instance; }

  // ---- State ----
  int64_t timediff = 0;                  // seconds added to request timestamps
  std::optional<std::string> appKey;     // installed by TryRegister from the settings
  std::optional<std::string> appSecret;  // installed by TryRegister; never logged
  std::string apiHost;                   // the server's base URL, from the settings
  bool LoginCertify = false;             // may fetch user info (not black-listed)
  bool UserInfoLoaded = false;
  RespUserInfo UserInfo;
  int versionResult = -1;  // -1 before a login; then 1 when a newer version is demanded, else 0
  std::optional<std::string> updateUrl;
  DateTime RegisterTime;
  bool timeSynced = true;
  // Why a login flow ended without a login answer.
  enum class LoginFailure {
    NoConnection,  // the server was not reached, or answered with an HTTP failure
    ClockWrong,    // the server refused the request's time stamp: the device's clock is off
    Refused,       // the server refused the login, or its answer could not be read
  };
  using FailureAction = std::function<void(LoginFailure)>;

  // The server's refusal codes that the game acts on.
  static constexpr int kStaleTimestampCode = 1004;
  static constexpr int kUnknownUidCode = 1005;

  // Called after every successful login answer (the start-up scene's Slider).
  Action LoginAction;
  // Called with the cause when a login flow ends without a login answer, so the start-up
  // screen can say what went wrong and offer a retry.
  FailureAction LoginFailedAction;

  const std::optional<std::string>& UserId() const { return UserId_; }
  void SetUserId(std::optional<std::string> id) { UserId_ = std::move(id); }
  bool HideEntrace() const { return HideEntrace_; }
  void SetHideEntrace(bool hide) { HideEntrace_ = hide; }

  // ---- Operations ----
  // Starts the login flow (WaitForLogin) on this component. Ignored, with a log line,
  // while a flow is still running.
  void StartRegister();
  // The login flow: forget the user id, register if no user id is stored, then log in.
  // A login refused because the server does not know the stored user id registers a new
  // account once and logs in with it; the player's progress stays on the device as it is.
  Routine WaitForLogin();
  // Installs the signing pair, picks up the stored user id; without one sends the
  // registration. nullptr when nothing was sent.
  std::shared_ptr<PendingRequest> TryRegister();
  // Sends the login.
  std::shared_ptr<PendingRequest> Login();
  // A start without a network: when an earlier login was answered, takes its switches
  // (cash-out, black list) as a login would, marks the game as playing offline and keeps
  // trying to log in in the background, every kBackgroundLoginSeconds, until a login is
  // answered (its switches then apply as any login's do). False, changing nothing, before
  // a first login.
  bool PlayOffline();
  static constexpr float kBackgroundLoginSeconds = 30.0f;
  // Fetches the user info when LoginCertify; callback gets the record, onerror the failure.
  void SyncUserInfo(UserInfoCallback callback, ErrorCallback onerror);
  // Sets the signing pair (TryRegister installs the settings' pair again).
  void Init(std::string key, std::string secret);

  // The signed parameter set of a request from this component's keys.
  std::optional<std::string> BuildRequestData(const RequestParams* data, bool json) const;
  std::string GetSign(const RequestParams& data) const;
  static int64_t GetTimestamp();

  void Awake() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  // Sends the signed GET of `path` with `param` (the built query text); the answer's
  // envelope is read into a ReqContainer<T>: code 0 calls onSuccess with its data, any
  // other code calls onError with nothing, an HTTP failure onError with its record.
  // How a request failed: the HTTP failure, or else the server's refusal code.
  struct RequestFailure {
    std::optional<ResponseError> http;
    int code = 0;
  };
  using FailureCallback = std::function<void(const RequestFailure&)>;

  template <class T>
  std::shared_ptr<PendingRequest> requestGet(const std::string& path, const std::optional<std::string>& param,
                                             std::function<void(const T&)> onSuccess, const FailureCallback& onError);
  // Sends the registration, whether or not a user id is stored.
  std::shared_ptr<PendingRequest> Register();
  // The cause the failed login of this flow is reported with.
  LoginFailure LoginFailureCause() const;
  SigningKeys Keys() const;
  void OnRegisterAnswer(const ReqRegister& answer);
  void OnLoginAnswer(const ReqLogin& answer);
  void StoreUserId(const std::string& uid);
  // Logs in again, now and then, while the game plays offline.
  Routine LogInInBackground();

  static inline AccountClient* _instance = nullptr;
  std::optional<std::string> UserId_;
  bool HideEntrace_ = false;
  bool flowRunning_ = false;
  bool loginAnswered_ = false;  // the running flow's login answer was applied
  // How the running flow's last login failed; absent when it failed without a word (an
  // answer that could not be read).
  std::optional<RequestFailure> loginFailure_;
};

}  // namespace dg
