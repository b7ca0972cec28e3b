// The page's HTTP client: the browser's own requests (emscripten's fetch), so TLS, its
// certificates and the connection pool are the browser's. The class keeps its desktop name:
// the game and the program see one HTTP client on both builds.
//
// What a browser does not let a page do, and what follows:
// - set User-Agent (the browser sends its own);
// - tell a refused connection from a failed TLS handshake or a name that did not resolve:
//   all end as ConnectionFailed, or Timeout once the time limit ran out;
// - ask a server of another origin without its consent: the account server answers the
//   page's origin with CORS headers (its settings list the origins).
#include <emscripten.h>
#include <emscripten/fetch.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/log/log.h"
#include "platform/drivers/net/curl_http_client.h"

namespace dg {

namespace {

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

// One request in the browser's hands.
struct Request {
  std::shared_ptr<HttpTransfer> transfer;
  std::shared_ptr<CurlHttpClient::Worker> worker;
  HttpRequest request;
  std::vector<std::string> headerTexts;  // alternating names and values, kept alive for the call
  std::vector<const char*> headerPointers;
  emscripten_fetch_t* fetch = nullptr;
  double startedMs = 0;
};

struct CurlHttpClient::Worker {
  HttpClientSettings settings;
  std::set<Request*> inFlight;

  void Finish(Request* r, HttpResponse response) {
    inFlight.erase(r);
    if (r->fetch) emscripten_fetch_close(r->fetch);
    r->fetch = nullptr;
    r->transfer->Complete(std::move(response));
    delete r;
  }
};

namespace {

HttpResponse ResponseOf(const Request& r, emscripten_fetch_t* fetch, size_t maxBodyBytes, double limitMs) {
  HttpResponse response;
  if (fetch->status == 0) {
    const double spent = emscripten_get_now() - r.startedMs;
    response.error = spent + 50 >= limitMs ? HttpTransportError::Timeout : HttpTransportError::ConnectionFailed;
    response.errorText = response.error == HttpTransportError::Timeout
                             ? "the request's time limit ran out"
                             : "the browser could not reach " + r.request.url + " (refused, unreachable, TLS or CORS)";
    return response;
  }
  if (static_cast<size_t>(fetch->numBytes) > maxBodyBytes) {
    response.error = HttpTransportError::BodyTooLarge;
    response.errorText = "the response body is over " + std::to_string(maxBodyBytes) + " bytes";
    return response;
  }
  response.status = fetch->status;
  response.body.assign(fetch->data ? fetch->data : "", static_cast<size_t>(fetch->numBytes));
  const size_t length = emscripten_fetch_get_response_headers_length(fetch);
  std::string text(length + 1, '\0');
  emscripten_fetch_get_response_headers(fetch, text.data(), text.size());
  char** unpacked = emscripten_fetch_unpack_response_headers(text.c_str());
  if (unpacked) {
    for (char** p = unpacked; p[0] && p[1]; p += 2) response.headers.emplace_back(p[0], p[1]);
    emscripten_fetch_free_unpacked_response_headers(unpacked);
  }
  return response;
}

void OnDone(emscripten_fetch_t* fetch) {
  auto* r = static_cast<Request*>(fetch->userData);
  if (!r || !r->worker) return;
  const HttpClientSettings& s = r->worker->settings;
  r->worker->Finish(r, ResponseOf(*r, fetch, s.maxBodyBytes, static_cast<double>(s.requestTimeout.count())));
}

}  // namespace

CurlHttpClient::CurlHttpClient(HttpClientSettings settings) : worker_(std::make_shared<Worker>()) {
  worker_->settings = std::move(settings);
}

CurlHttpClient::~CurlHttpClient() {
  std::set<Request*> left;
  left.swap(worker_->inFlight);
  for (Request* r : left) {
    HttpResponse cancelled;
    cancelled.error = HttpTransportError::Cancelled;
    cancelled.errorText = "the client shut down";
    worker_->inFlight.insert(r);
    worker_->Finish(r, std::move(cancelled));
  }
}

std::shared_ptr<HttpTransfer> CurlHttpClient::Start(HttpRequest request) {
  auto transfer = std::make_shared<HttpTransfer>();
  if (request.url.rfind("https://", 0) != 0 && request.url.rfind("http://", 0) != 0) {
    HttpResponse bad;
    bad.error = HttpTransportError::Other;
    bad.errorText = "not an http(s) address: " + request.url;
    transfer->Complete(std::move(bad));
    return transfer;
  }
  auto* r = new Request;
  r->transfer = transfer;
  r->worker = worker_;
  r->request = std::move(request);
  for (const auto& [name, value] : r->request.headers) {
    if (EqualsNoCase(name, "User-Agent")) continue;  // the browser's own
    r->headerTexts.push_back(name);
    r->headerTexts.push_back(value);
  }
  if (r->request.method == HttpMethod::Post && !r->request.contentType.empty()) {
    r->headerTexts.push_back("Content-Type");
    r->headerTexts.push_back(r->request.contentType);
  }
  for (const std::string& t : r->headerTexts) r->headerPointers.push_back(t.c_str());
  r->headerPointers.push_back(nullptr);

  emscripten_fetch_attr_t attr;
  emscripten_fetch_attr_init(&attr);
  std::strcpy(attr.requestMethod, r->request.method == HttpMethod::Post ? "POST" : "GET");
  attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
  attr.timeoutMSecs = static_cast<unsigned long>(worker_->settings.requestTimeout.count());
  attr.requestHeaders = r->headerPointers.data();
  if (r->request.method == HttpMethod::Post) {
    attr.requestData = r->request.body.data();
    attr.requestDataSize = r->request.body.size();
  }
  attr.userData = r;
  attr.onsuccess = OnDone;
  attr.onerror = OnDone;
  worker_->inFlight.insert(r);
  r->startedMs = emscripten_get_now();
  // Cancel arrives on the one thread there is; the browser drops the request at once.
  std::weak_ptr<Worker> weak = worker_;
  transfer->SetCancelHook([weak, r] {
    std::shared_ptr<Worker> w = weak.lock();
    if (!w || !w->inFlight.count(r)) return;
    HttpResponse cancelled;
    cancelled.error = HttpTransportError::Cancelled;
    cancelled.errorText = "cancelled";
    w->Finish(r, std::move(cancelled));
  });
  r->fetch = emscripten_fetch(&attr, r->request.url.c_str());
  return transfer;
}

}  // namespace dg
