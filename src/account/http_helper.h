#pragma once
// HttpHelper: the game's request routines over the platform's HTTP client (host().Http()).
// Each operation only builds a routine; nothing is sent until the caller starts it on one
// of its components:
//
//   StartRoutine(HttpHelper::RequestGet(url, [](const std::string& body) { … },
//                                       [](const ResponseError& e) { … }));
//
// The transfer runs off the main thread; the routine polls it once per frame and calls at
// most one callback, on the main thread. The routine owns its request: it is released when
// the routine ends, also when a callback throws, and cancelled when the routine is stopped
// (its component destroyed or deactivated) before the answer came; the callbacks are then
// never called. Time limits, the largest accepted body and certificate checks are the
// client's settings; there is no retry.
#include <functional>
#include <string>

#include "account/response_error.h"
#include "platform/engine/routine.h"

namespace dg {

class HttpHelper {
 public:
  HttpHelper() = delete;

  using TextCallback = std::function<void(const std::string&)>;
  using ErrorCallback = std::function<void(const ResponseError&)>;

  // When true, failures are also logged (with the url) before the error callback.
  static inline bool IsDebug = false;

  // A url or query as the log may show it: the value of its app_key parameter hidden, as
  // the key identifies the game to the server and a log is handed around in bug reports.
  static std::string ForLog(const std::string& urlOrQuery);
  // What the log keeps of an answer's body: its size ("57 bytes"), never its text — answers
  // carry the player's account.
  static std::string BodySize(const std::string& body);

  // GET url. Status 200: logs "HttpHelper: an answer of " + the body's size (debug) and calls action(body). A transport failure
  // or an HTTP error status (4xx, 5xx): onerror(-1, description). Any other status:
  // onerror(status, no message). Either callback may be empty: the outcome is dropped.
  static Routine RequestGet(std::string url, TextCallback action, ErrorCallback onerror);
};

}  // namespace dg
