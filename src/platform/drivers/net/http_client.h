#pragma once
// HTTP requests that never block the caller. A request starts at once and runs on a worker
// thread; the caller (a routine, once per frame) polls HttpTransfer::done() and then reads
// the response. TLS peers and host names are always verified.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dg {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

enum class HttpMethod { Get, Post };

struct HttpRequest {
  HttpMethod method = HttpMethod::Get;
  std::string url;
  HttpHeaders headers;
  std::string body;         // raw bytes, POST only
  std::string contentType;  // sent as "Content-Type" when not empty, POST only

  static HttpRequest Get(std::string url);
  static HttpRequest Post(std::string url, std::string body, std::string contentType);
};

// Why a transfer ended without a complete HTTP response.
enum class HttpTransportError {
  None,              // a response arrived (whatever its status)
  ConnectionFailed,  // refused, unreachable, reset
  ResolveFailed,     // the host name did not resolve
  Timeout,           // the connect or the whole-request time limit ran out
  Tls,               // handshake failed, or the peer's certificate or name did not verify
  BodyTooLarge,      // the response body went over the client's limit
  Cancelled,         // the caller cancelled, or the client shut down first
  Other,             // anything else the transport reported
};

// "ConnectionFailed", "Timeout", … for log lines.
std::string_view HttpTransportErrorName(HttpTransportError error);

// The status line an HTTP status stands for: "HTTP/1.1 404 Not Found".
std::string HttpStatusLine(int status);

struct HttpResponse {
  HttpTransportError error = HttpTransportError::None;
  std::string errorText;  // the transport's description; empty when error is None
  // The system's error number of a connect that failed (ECONNREFUSED: the host said nothing
  // listens there; ENETUNREACH …), where the transport knows it; 0 otherwise.
  int systemError = 0;
  int status = 0;       // HTTP status code; 0 when no response arrived
  std::string body;     // response body bytes
  HttpHeaders headers;  // as received, in order

  bool TransportOk() const { return error == HttpTransportError::None; }
  // The first header of that name (case-insensitive), or empty.
  std::string Header(std::string_view name) const;
};

// One request in flight. Shared between the caller and the client's worker, so either may
// go away first. The response is written once; after done() it never changes.
class HttpTransfer {
 public:
  HttpTransfer() = default;
  HttpTransfer(const HttpTransfer&) = delete;
  HttpTransfer& operator=(const HttpTransfer&) = delete;

  // True once the response (or the transport failure) is in; safe to poll from any thread.
  bool done() const { return done_.load(std::memory_order_acquire); }
  // The outcome. Only meaningful once done() is true.
  const HttpResponse& result() const { return response_; }
  // The caller no longer wants the answer: the transfer ends at once as Cancelled (unless
  // it had already finished) and the worker drops it. Safe from any thread, any number of
  // times, also after the client is gone.
  void Cancel();
  // Blocks until done() or until `limit` passed; returns done(). For tests and tools: the
  // game polls done() across frames instead.
  bool WaitFor(std::chrono::milliseconds limit) const;

  // Client side: records the outcome and marks the transfer done. Only the first call
  // counts; later ones (a worker finishing after a Cancel) are ignored.
  void Complete(HttpResponse response);
  // Client side: whether Cancel was called.
  bool CancelRequested() const { return cancelRequested_.load(std::memory_order_acquire); }
  // Client side: called by Cancel (from the caller's thread) so the worker notices at once.
  void SetCancelHook(std::function<void()> hook);

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable doneChanged_;
  std::atomic<bool> done_{false};
  std::atomic<bool> cancelRequested_{false};
  std::function<void()> cancelHook_;
  HttpResponse response_;
};

// Limits and trust settings of a client.
struct HttpClientSettings {
  std::string caBundlePath;  // PEM file of trusted CAs; empty = the system's store
  std::chrono::milliseconds connectTimeout{10000};
  std::chrono::milliseconds requestTimeout{30000};  // the whole request, connect included
  size_t maxBodyBytes = 1024 * 1024;
  std::string userAgent;  // sent as User-Agent; empty: no User-Agent header
};

class HttpClient {
 public:
  virtual ~HttpClient() = default;
  // Starts the request and returns at once; never blocks on the network. Callable from any
  // thread. The transfer completes later (poll done()); a bad URL completes it with a
  // transport error rather than failing here.
  virtual std::shared_ptr<HttpTransfer> Start(HttpRequest request) = 0;
};

}  // namespace dg
