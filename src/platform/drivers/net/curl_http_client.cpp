/*
 * Runs HTTP requests on one background thread through a curl multi handle. Start builds and
 * configures a transfer on the caller's thread, queues it under the mutex and wakes the worker,
 * whose loop adopts queued transfers, drops cancelled ones, lets curl move data and completes
 * those that ended. Curl's callbacks collect headers and body into the transfer's own response,
 * and the outcome reaches the caller through the shared HttpTransfer. Once queued, a transfer
 * belongs to the worker thread, so only the queue and the stop flag need the lock.
 */
#include "platform/drivers/net/curl_http_client.h"

#include <curl/curl.h>

#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace dg {
namespace {

// Global curl setup runs once per process, however many clients are made.
std::once_flag gCurlGlobalInit;

// State of one transfer while the worker drives it. Heap-allocated and never moved: curl
// holds pointers into it.
struct ActiveTransfer {
  // Shared with the caller of Start, who may keep it after this struct is gone.
  std::shared_ptr<HttpTransfer> transfer;
  HttpRequest request;
  CURL* easy = nullptr;
  curl_slist* headerList = nullptr;
  char errorBuffer[CURL_ERROR_SIZE] = {};
  HttpResponse response;
  // The client's limit, copied here because OnBody is handed nothing but this struct.
  size_t maxBodyBytes = 0;
  // Tells OnBody's own abort from other write errors, since curl reports both with the same code.
  bool bodyTooLarge = false;

  ActiveTransfer() = default;
  ActiveTransfer(const ActiveTransfer&) = delete;
  ActiveTransfer& operator=(const ActiveTransfer&) = delete;
  // The easy handle goes first because it still points at the header list. It must already be off
  // the multi handle by now; the worker detaches it before each erase.
  ~ActiveTransfer() {
    if (easy != nullptr) curl_easy_cleanup(easy);
    curl_slist_free_all(headerList);
  }
};

// Called by curl for each piece of the body. With a limit of 1000 and 900 bytes held, 100 more are
// accepted and 101 abort the transfer. The check comes before the append, so the stored body never
// passes the limit.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* active = static_cast<ActiveTransfer*>(user);
  const size_t bytes = size * count;
  if (active->response.body.size() + bytes > active->maxBodyBytes) {
    active->bodyTooLarge = true;
    return 0;  // anything but `bytes` makes curl abort the transfer
  }
  active->response.body.append(data, bytes);
  return bytes;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n')) {
    text.remove_suffix(1);
  }
  return text;
}

// Called by curl once per header line, line ending included: "Content-Length: 12\r\n" is stored as
// the pair "Content-Length" and "12". Lines without a colon, such as the blank one closing the
// headers, are skipped but still reported as consumed, because a smaller count would abort the
// transfer.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* active = static_cast<ActiveTransfer*>(user);
  const size_t bytes = size * count;
  const std::string_view line = Trim(std::string_view(data, bytes));
  if (line.starts_with("HTTP/")) {
    // A new status line (after an interim 100 Continue): only the final headers count.
    active->response.headers.clear();
    return bytes;
  }
  const size_t colon = line.find(':');
  if (colon == std::string_view::npos) return bytes;
  active->response.headers.emplace_back(std::string(Trim(line.substr(0, colon))),
                                        std::string(Trim(line.substr(colon + 1))));
  return bytes;
}

// An oversized body shows up in two ways: curl itself refuses an announced length over the limit,
// or OnBody stops a body that grows past it, which arrives as a write error with the flag set.
HttpTransportError Classify(CURLcode code, bool bodyTooLarge) {
  switch (code) {
    case CURLE_OK: return HttpTransportError::None;
    case CURLE_FILESIZE_EXCEEDED: return HttpTransportError::BodyTooLarge;
    case CURLE_WRITE_ERROR: return bodyTooLarge ? HttpTransportError::BodyTooLarge : HttpTransportError::Other;
    case CURLE_COULDNT_CONNECT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE: return HttpTransportError::ConnectionFailed;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return HttpTransportError::ResolveFailed;
    case CURLE_OPERATION_TIMEDOUT: return HttpTransportError::Timeout;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_USE_SSL_FAILED: return HttpTransportError::Tls;
    case CURLE_ABORTED_BY_CALLBACK: return HttpTransportError::Cancelled;
    default: return HttpTransportError::Other;
  }
}

// Configures the easy handle of `active`; false when curl refused an option.
bool Configure(ActiveTransfer& active, const HttpClientSettings& settings) {
  CURL* easy = active.easy;
  const HttpRequest& request = active.request;
  bool ok = true;
  // Keeps the first failure: later options are still applied, but ok cannot turn true again.
  auto set = [&ok](CURLcode rc) { ok = ok && rc == CURLE_OK; };
  set(curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str()));
  set(curl_easy_setopt(easy, CURLOPT_PRIVATE, &active));
  set(curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, active.errorBuffer));
  set(curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L));
  set(curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https"));
  set(curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L));
  // Trust: always verify the peer's chain and that its certificate names the host.
  set(curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L));
  set(curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L));
  if (!settings.caBundlePath.empty()) {
    // A configured bundle is the whole trust store: no system folder beside it.
    set(curl_easy_setopt(easy, CURLOPT_CAINFO, settings.caBundlePath.c_str()));
    set(curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr));
  }
  set(curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings.connectTimeout.count())));
  set(curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(settings.requestTimeout.count())));
  set(curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(settings.maxBodyBytes)));
  set(curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &OnBody));
  set(curl_easy_setopt(easy, CURLOPT_WRITEDATA, &active));
  set(curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &OnHeader));
  set(curl_easy_setopt(easy, CURLOPT_HEADERDATA, &active));
  if (!settings.userAgent.empty()) set(curl_easy_setopt(easy, CURLOPT_USERAGENT, settings.userAgent.c_str()));

  for (const auto& [name, value] : request.headers) {
    active.headerList = curl_slist_append(active.headerList, (name + ": " + value).c_str());
  }
  // Curl does not copy the post body, it reads from request.body during the transfer. That string
  // therefore has to stay unchanged inside the ActiveTransfer until the handle is finished.
  if (request.method == HttpMethod::Post) {
    set(curl_easy_setopt(easy, CURLOPT_POST, 1L));
    set(curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data()));
    set(curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size())));
    if (!request.contentType.empty()) {
      active.headerList = curl_slist_append(active.headerList, ("Content-Type: " + request.contentType).c_str());
    }
    // Send the body straight away instead of waiting for an interim 100 answer.
    active.headerList = curl_slist_append(active.headerList, "Expect:");
  }
  // Set last, once the list is complete; curl keeps only the pointer, so the list lives as long as
  // the transfer.
  if (active.headerList != nullptr) {
    set(curl_easy_setopt(easy, CURLOPT_HTTPHEADER, active.headerList));
  }
  return ok;
}

HttpResponse Failure(HttpTransportError error, std::string text) {
  HttpResponse response;
  response.error = error;
  response.errorText = std::move(text);
  return response;
}

}  // namespace

// State shared by the client and its thread. The settings and the multi handle are set before the
// thread starts and not changed while it runs, so both sides read them without the lock.
struct CurlHttpClient::Worker {
  HttpClientSettings settings;
  CURLM* multi = nullptr;
  std::thread thread;

  std::mutex mutex;
  std::vector<std::unique_ptr<ActiveTransfer>> incoming;  // guarded by mutex
  bool stopping = false;                                  // guarded by mutex

  // Worker thread only.
  std::unordered_map<CURL*, std::unique_ptr<ActiveTransfer>> active;

  ~Worker() {
    if (multi != nullptr) curl_multi_cleanup(multi);
  }

  // Callable from any thread, unlike curl's other multi functions. It cuts short the poll in Run;
  // a wake-up sent while the worker is busy makes its next poll return at once, so it is not lost.
  void Wake() {
    if (multi != nullptr) curl_multi_wakeup(multi);
  }

  void Run() {
    for (;;) {
      std::vector<std::unique_ptr<ActiveTransfer>> fresh;
      bool stop = false;
      {
        // The stop flag and the queue are read under one lock, which is released before any curl
        // call or completion. Requests taken together with the stop flag are adopted first, so the
        // shutdown loop below can end them as cancelled.
        std::lock_guard lock(mutex);
        stop = stopping;
        fresh.swap(incoming);
      }
      for (auto& transfer : fresh) Adopt(std::move(transfer));
      if (stop) break;
      DropCancelled();
      int running = 0;
      curl_multi_perform(multi, &running);
      FinishCompleted();
      // Sleeps until a socket is ready, Wake is called or a second has passed.
      curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    // Shutting down: whatever is still in flight ends as cancelled.
    for (auto& [easy, transfer] : active) {
      curl_multi_remove_handle(multi, easy);
      transfer->transfer->Complete(Failure(HttpTransportError::Cancelled, "the HTTP client shut down"));
    }
    // Frees the easy handles while the multi handle still exists; ~Worker cleans that up later.
    active.clear();
  }

  void Adopt(std::unique_ptr<ActiveTransfer> transfer) {
    // Cancelled while still queued: returning destroys the transfer before curl has started it.
    if (transfer->transfer->CancelRequested()) return;
    if (curl_multi_add_handle(multi, transfer->easy) != CURLM_OK) {
      transfer->transfer->Complete(Failure(HttpTransportError::Other, "curl refused the transfer"));
      return;
    }
    CURL* easy = transfer->easy;
    active.emplace(easy, std::move(transfer));
  }

  // Detaches each cancelled transfer before erasing it, as the erase also frees its easy handle. A
  // cancel takes effect here, on the worker's next pass, not inside the caller's cancel call.
  void DropCancelled() {
    for (auto it = active.begin(); it != active.end();) {
      if (it->second->transfer->CancelRequested()) {
        curl_multi_remove_handle(multi, it->first);
        it = active.erase(it);
      } else {
        ++it;
      }
    }
  }

  void FinishCompleted() {
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
      if (message->msg != CURLMSG_DONE) continue;
      auto it = active.find(message->easy_handle);
      if (it == active.end()) continue;
      curl_multi_remove_handle(multi, it->first);
      Finish(*it->second, message->data.result);
      active.erase(it);
    }
  }

  // Any HTTP answer counts as success here: a 404 completes with status 404 and its body. Only a
  // failed transfer takes the error path, where a fresh response replaces the partial one, so
  // headers and body received so far are dropped.
  void Finish(ActiveTransfer& transfer, CURLcode code) {
    const HttpTransportError error = Classify(code, transfer.bodyTooLarge);
    if (error == HttpTransportError::None) {
      long status = 0;
      curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
      transfer.response.status = static_cast<int>(status);
      transfer.transfer->Complete(std::move(transfer.response));
      return;
    }
    std::string text;
    // The most specific text wins: our own limit message, then the detail curl wrote to the
    // buffer, then the general text for the code.
    if (error == HttpTransportError::BodyTooLarge) {
      text = "body too large (over " + std::to_string(settings.maxBodyBytes) + " bytes)";
    } else if (transfer.errorBuffer[0] != '\0') {
      text = transfer.errorBuffer;
    } else {
      text = curl_easy_strerror(code);
    }
    HttpResponse failure = Failure(error, std::move(text));
    long systemError = 0;
    if (curl_easy_getinfo(transfer.easy, CURLINFO_OS_ERRNO, &systemError) == CURLE_OK) {
      failure.systemError = static_cast<int>(systemError);
    }
    transfer.transfer->Complete(std::move(failure));
  }
};

CurlHttpClient::CurlHttpClient(HttpClientSettings settings) : worker_(std::make_shared<Worker>()) {
  std::call_once(gCurlGlobalInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  worker_->settings = std::move(settings);
  worker_->multi = curl_multi_init();
  if (worker_->multi != nullptr) {
    // Started last, since Run uses the multi handle at once. The raw pointer is enough because the
    // destructor joins the thread before releasing worker_. Without a multi handle there is no
    // thread, and Start fails each request.
    worker_->thread = std::thread([worker = worker_.get()] { worker->Run(); });
  }
}

CurlHttpClient::~CurlHttpClient() {
  {
    std::lock_guard lock(worker_->mutex);
    worker_->stopping = true;
  }
  worker_->Wake();
  // After the join the worker no longer touches the queue, so it is emptied below without the
  // lock.
  if (worker_->thread.joinable()) worker_->thread.join();
  // Requests that arrived after the last pass of the worker.
  for (auto& transfer : worker_->incoming) {
    transfer->transfer->Complete(Failure(HttpTransportError::Cancelled, "the HTTP client shut down"));
  }
  worker_->incoming.clear();
}

std::shared_ptr<HttpTransfer> CurlHttpClient::Start(HttpRequest request) {
  auto transfer = std::make_shared<HttpTransfer>();
  if (worker_->multi == nullptr) {
    transfer->Complete(Failure(HttpTransportError::Other, "curl could not start"));
    return transfer;
  }
  auto active = std::make_unique<ActiveTransfer>();
  active->transfer = transfer;
  active->request = std::move(request);
  active->maxBodyBytes = worker_->settings.maxBodyBytes;
  active->easy = curl_easy_init();
  // On failure the unfinished ActiveTransfer is destroyed on return, which frees the easy handle
  // and any headers.
  if (active->easy == nullptr || !Configure(*active, worker_->settings)) {
    transfer->Complete(Failure(HttpTransportError::Other, "curl refused the request options"));
    return transfer;
  }
  // The hook only wakes the worker, which then finds the cancel request itself. It holds a weak
  // pointer because the caller may keep the transfer longer than the client; after that,
  // cancelling wakes nobody.
  transfer->SetCancelHook([weak = std::weak_ptr<Worker>(worker_)] {
    if (auto worker = weak.lock()) worker->Wake();
  });
  {
    std::lock_guard lock(worker_->mutex);
    worker_->incoming.push_back(std::move(active));
  }
  // Without this the new request could wait out the rest of a one-second poll.
  worker_->Wake();
  return transfer;
}

}  // namespace dg
