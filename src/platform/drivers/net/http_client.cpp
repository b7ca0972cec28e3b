/*
 * Builds requests, turns statuses and errors into text, and settles how a transfer ends. Cancel
 * and the client's worker both finish a transfer through Complete, where the first to arrive wins.
 * The mutex orders the writers, while done_ tells pollers that the response may be read.
 */
#include "platform/drivers/net/http_client.h"

#include <cctype>

namespace dg {

HttpRequest HttpRequest::Get(std::string url) {
  HttpRequest request;
  request.method = HttpMethod::Get;
  request.url = std::move(url);
  return request;
}

HttpRequest HttpRequest::Post(std::string url, std::string body, std::string contentType) {
  HttpRequest request;
  request.method = HttpMethod::Post;
  request.url = std::move(url);
  request.body = std::move(body);
  request.contentType = std::move(contentType);
  return request;
}

std::string_view HttpTransportErrorName(HttpTransportError error) {
  switch (error) {
    case HttpTransportError::None: return "None";
    case HttpTransportError::ConnectionFailed: return "ConnectionFailed";
    case HttpTransportError::ResolveFailed: return "ResolveFailed";
    case HttpTransportError::Timeout: return "Timeout";
    case HttpTransportError::Tls: return "Tls";
    case HttpTransportError::BodyTooLarge: return "BodyTooLarge";
    case HttpTransportError::Cancelled: return "Cancelled";
    case HttpTransportError::Other: return "Other";
  }
  // Reached only by a value outside the enumerators.
  return "Other";
}

namespace {

std::string_view ReasonPhrase(int status) {
  switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 413: return "Payload Too Large";
    case 415: return "Unsupported Media Type";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: break;
  }
  // Codes missing from the table fall back to their class: 418 gives "Client Error", 599 "Server
  // Error" and 299 "Unknown".
  if (status >= 400 && status < 500) return "Client Error";
  if (status >= 500 && status < 600) return "Server Error";
  return "Unknown";
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // The casts matter: std::tolower is undefined for a negative char other than EOF, which bytes
    // above 127 can be.
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::string HttpStatusLine(int status) {
  return "HTTP/1.1 " + std::to_string(status) + " " + std::string(ReasonPhrase(status));
}

// An absent header and one with an empty value both give an empty string.
std::string HttpResponse::Header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (EqualsIgnoreCase(key, name)) return value;
  }
  return {};
}

void HttpTransfer::Cancel() {
  std::function<void()> hook;
  {
    std::lock_guard lock(mutex_);
    // Only the first Cancel goes on, so the hook runs at most once.
    if (cancelRequested_.exchange(true, std::memory_order_acq_rel)) return;
    // Copied out so that it runs without the lock; a hook that calls back into this transfer would
    // otherwise deadlock.
    hook = cancelHook_;
  }
  HttpResponse cancelled;
  cancelled.error = HttpTransportError::Cancelled;
  cancelled.errorText = "cancelled";
  // Must come after the lock is released, since Complete takes the same mutex. If the transfer had
  // already finished, this changes nothing, yet the hook still runs.
  Complete(std::move(cancelled));
  if (hook) hook();
}

void HttpTransfer::Complete(HttpResponse response) {
  {
    std::lock_guard lock(mutex_);
    // Checked under the lock, so two threads finishing together cannot both write response_.
    if (done()) return;
    response_ = std::move(response);
    // Stored after the response: the release pairs with the acquire in done(), so a thread that
    // sees true also sees the whole response.
    done_.store(true, std::memory_order_release);
  }
  doneChanged_.notify_all();
}

void HttpTransfer::SetCancelHook(std::function<void()> hook) {
  std::lock_guard lock(mutex_);
  cancelHook_ = std::move(hook);
}

}  // namespace dg
