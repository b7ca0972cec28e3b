#include "account/http_helper.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <utility>

#include "platform/host/host.h"
#include "platform/log/log.h"
#include "platform/drivers/net/http_client.h"

namespace dg {
namespace {

// Holds a transfer for the life of a routine: a routine stopped before the answer came
// cancels it, so the client stops working for nobody.
class OwnedTransfer {
 public:
  explicit OwnedTransfer(std::shared_ptr<HttpTransfer> transfer) : transfer_(std::move(transfer)) {}
  // A finished transfer is just released; only one still under way is cancelled.
  ~OwnedTransfer() {
    if (transfer_ && !transfer_->done()) transfer_->Cancel();
  }
  OwnedTransfer(const OwnedTransfer&) = delete;
  OwnedTransfer& operator=(const OwnedTransfer&) = delete;

  // Waits across frames until the transfer is done.
  WaitUntil Completion() const {
    // The condition holds its own shared_ptr, so it does not depend on this object's address or
    // lifetime.
    return WaitUntil{[transfer = transfer_] { return transfer->done(); }};
  }
  // Read it only after Completion. The reference stays good while this object holds the transfer,
  // which covers the callbacks made from the routine.
  const HttpResponse& response() const { return transfer_->result(); }

 private:
  std::shared_ptr<HttpTransfer> transfer_;
};

// What the transport said, or its error's name when it said nothing.
std::string TransportDescription(const HttpResponse& response) {
  if (!response.errorText.empty()) return response.errorText;
  return std::string(HttpTransportErrorName(response.error));
}

// There is no upper bound: 404 and 600 count as errors, 204 and 304 do not.
bool IsHttpErrorStatus(int status) { return status >= 400; }

}  // namespace

// Works on a copy and hides each occurrence: "/a?app_key=K1&v=2" becomes
// "/a?app_key=<hidden>&v=2". A bare query works too, since a match at position 0 counts as a whole
// name.
std::string HttpHelper::ForLog(const std::string& urlOrQuery) {
  static constexpr std::string_view kKey = "app_key=";
  std::string shown = urlOrQuery;
  for (size_t at = shown.find(kKey); at != std::string::npos; at = shown.find(kKey, at + 1)) {
    // Only a whole parameter name: "xapp_key=" is another parameter.
    if (at > 0 && shown[at - 1] != '?' && shown[at - 1] != '&') continue;
    const size_t value = at + kKey.size();
    // With no '&' after it, find gives npos and min turns that into the end of the text. An empty
    // value is left as it is.
    const size_t end = std::min(shown.find('&', value), shown.size());
    if (end > value) shown.replace(value, end - value, "<hidden>");
  }
  return shown;
}

std::string HttpHelper::BodySize(const std::string& body) { return std::to_string(body.size()) + " bytes"; }

// The url and callbacks are taken by value because the coroutine frame must keep them past the
// first co_await, when the caller's own objects may be gone.
Routine HttpHelper::RequestGet(std::string url, TextCallback action, ErrorCallback onerror) {
  OwnedTransfer request(host().Http().Start(HttpRequest::Get(url)));
  co_await request.Completion();
  const HttpResponse& response = request.response();

  // A GET reports transport failures and HTTP error statuses alike: code -1 with the
  // layer's description (for a status, its status line).
  std::optional<std::string> description;
  if (!response.TransportOk()) {
    description = TransportDescription(response);
  } else if (IsHttpErrorStatus(response.status)) {
    description = HttpStatusLine(response.status);
  }
  if (description) {
    if (IsDebug) log::Error("Get网络错误：" + ForLog(url) + ", " + *description);
    // A 404 therefore arrives as NetworkError with a description, not as 404; RequestPost passes
    // the status itself.
    if (onerror) onerror(ResponseError(NetErrorCode::NetworkError, description));
  } else if (response.status != 200) {
    // What is left here is a status below 400 other than 200, for example 204.
    if (IsDebug) log::Error("Get请求报错：" + ForLog(url) + ", " + std::to_string(response.status));
    if (onerror) onerror(ResponseError(response.status, std::nullopt));
  } else {
    log::Debug("内容:" + BodySize(response.body));
    if (action) action(response.body);
  }
}

}  // namespace dg
