#include "https_server.h"

// Asio 1.74 uses std::exchange without including <utility> itself.
#include <utility>

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/thread_pool.hpp>
#include <sys/socket.h>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <nlohmann/json.hpp>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/crypto.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <fstream>
#include <array>
#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

#include "cors.h"
#include "front_metrics.h"
#include "platform/log/log.h"
#include "proxy_header.h"
#include "readiness.h"

namespace dg::accountd {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

constexpr size_t kHeaderLimit = 8 * 1024;
constexpr size_t kBodyLimit = 16 * 1024;  // the API takes no bodies
constexpr const char* kSessionContext = "diamondgrove-accountd";
constexpr const char* kJson = "application/json; charset=utf-8";
constexpr const char* kMetricsText = "text/plain; version=0.0.4; charset=utf-8";

const char* Reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 403: return "Forbidden";
    case 413: return "Payload Too Large";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Unknown";
  }
}

// The path as the service has always been given it: %XX escapes decoded, a '%' without
// two hexadecimal digits kept as it is, '+' kept (it means a space only in a query).
std::string DecodePath(std::string_view raw) {
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  out.reserve(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '%' && i + 2 < raw.size() && hex(raw[i + 1]) >= 0 && hex(raw[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hex(raw[i + 1]) * 16 + hex(raw[i + 2])));
      i += 2;
    } else {
      out.push_back(raw[i]);
    }
  }
  return out;
}

std::string Envelope(AnswerCode code, const std::string& msg) {
  nlohmann::ordered_json envelope;
  envelope["code"] = static_cast<int>(code);
  envelope["msg"] = msg;
  return envelope.dump();
}

// The answer's bytes, headers in the order and spelling the game has always been sent:
// a body is JSON; a kept-alive connection says how long it waits for the next request
// and sets no cap on how many it takes.
// The game's page (cors.h) adds its consent headers last.
std::string Compose(int status, const std::string& body, bool keepAlive, bool withBody, int64_t idleSeconds,
                    const CorsHeaderList& cors = {}, const char* contentType = kJson) {
  std::string out = "HTTP/1.1 " + std::to_string(status) + " " + Reason(status) + "\r\n";
  if (!keepAlive) out += "Connection: close\r\n";
  out += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  if (!body.empty()) out += std::string("Content-Type: ") + contentType + "\r\n";
  if (keepAlive) out += "Keep-Alive: timeout=" + std::to_string(idleSeconds) + "\r\n";
  for (const auto& [name, value] : cors) out += name + ": " + value + "\r\n";
  out += "\r\n";
  if (withBody) out += body;
  return out;
}

// How many connections each client address holds, over every event loop (a client's
// connections land on any of them), so its cap holds for the instance as a whole. Split
// into shards by address, so two loops meet on one lock only when their clients happen to
// share a shard, and only as a connection opens or closes.
class AddressCounts {
 public:
  bool Enter(const std::string& address, int cap) {
    Shard& shard = ShardOf(address);
    std::lock_guard lock(shard.mutex);
    int& count = shard.counts[address];  // cap >= 1, so a refused address always has an entry already
    if (count >= cap) return false;
    ++count;
    return true;
  }
  void Leave(const std::string& address) {
    Shard& shard = ShardOf(address);
    std::lock_guard lock(shard.mutex);
    const auto it = shard.counts.find(address);
    if (it != shard.counts.end() && --it->second <= 0) shard.counts.erase(it);
  }

 private:
  static constexpr size_t kShards = 64;
  struct alignas(64) Shard {  // a cache line each, so shards do not share one
    std::mutex mutex;
    std::unordered_map<std::string, int> counts;
  };
  Shard& ShardOf(const std::string& address) { return shards_[std::hash<std::string>{}(address) % kShards]; }

  std::array<Shard, kShards> shards_;
};

// Registrations per client address: a token bucket each, `burst` deep, refilled at
// `perMinute` on the wall clock. Full buckets are forgotten when many addresses are known,
// so a scan of addresses cannot grow it without bound.
class RegistrationAllowance {
 public:
  RegistrationAllowance(int burst, double perMinute, const WallClock& clock)
      : burst_(burst), perMilli_(perMinute / 60000.0), clock_(clock) {}

  // New limits for every address from now on; an allowance above the new depth shrinks to it.
  void SetLimits(int burst, double perMinute) {
    std::lock_guard lock(mutex_);
    burst_ = burst;
    perMilli_ = perMinute / 60000.0;
    for (auto& [address, bucket] : buckets_) bucket.tokens = std::min(bucket.tokens, static_cast<double>(burst_));
  }

  bool Take(const std::string& address) {
    const int64_t now = clock_.NowUnixMillis();
    std::lock_guard lock(mutex_);
    // At most once a second, so a flood from many addresses does not scan on every call.
    if (buckets_.size() > kForgetAbove && now >= nextForget_) {
      Forget(now);
      nextForget_ = now + 1000;
    }
    auto [it, added] = buckets_.try_emplace(address, Bucket{static_cast<double>(burst_), now});
    Bucket& bucket = it->second;
    Refill(bucket, now);
    if (bucket.tokens < 1.0) return false;
    bucket.tokens -= 1.0;
    return true;
  }

 private:
  struct Bucket {
    double tokens;
    int64_t at;
  };
  static constexpr size_t kForgetAbove = 10000;

  // A clock set back refills nothing (and does not take away).
  void Refill(Bucket& bucket, int64_t now) const {
    if (now <= bucket.at) return;
    bucket.tokens =
        std::min(static_cast<double>(burst_), bucket.tokens + static_cast<double>(now - bucket.at) * perMilli_);
    bucket.at = now;
  }
  void Forget(int64_t now) {
    for (auto it = buckets_.begin(); it != buckets_.end();) {
      Refill(it->second, now);
      it = it->second.tokens >= burst_ ? buckets_.erase(it) : std::next(it);
    }
  }

  int burst_;
  double perMilli_;
  const WallClock& clock_;
  std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
  int64_t nextForget_ = 0;
};

class Session;
struct FrontState;

// One io thread's event loop: its own listening socket on the shared port (the system
// spreads new connections over the loops' sockets), the connections it accepted, which it
// alone serves, and the store threads its requests go to. Nothing on a request's way is
// shared with another loop but the store itself.
struct EventLoop {
  EventLoop(FrontState& front, size_t storeThreads)
      : front(front), io(1), acceptor(io), retry(io), store(storeThreads) {}

  FrontState& front;
  // Before the io context: a session the context's end destroys leaves this registry.
  std::mutex sessionsMutex;
  std::unordered_map<Session*, std::weak_ptr<Session>> sessions;
  asio::io_context io;  // run by one thread: a connection's handlers never run at once
  tcp::acceptor acceptor;
  asio::steady_timer retry;  // paces accepting again after a failed accept (descriptors run out)
  // Where the service runs: off the io thread, so a login waiting on the database does not
  // hold up the handshakes and requests of other connections.
  asio::thread_pool store;
  std::thread thread;

  // Runs `work` on a store thread (which counts itself busy while at the database).
  template <typename Work>
  void OnStoreThread(Work&& work) {
    asio::post(store, std::forward<Work>(work));
  }
  void Accept();
  void OnAccept(const beast::error_code& error, tcp::socket socket);
  // Takes the connections the system has completed and not yet handed over (at the stop),
  // so none of them is reset with the listening socket.
  void AdmitPending();
};

// The machine's own address, as a monitor on the same host connects from it. Other addresses
// of 127.0.0.0/8 are clients like any other (tests, and a balancer's clients, use them), so
// they read the metrics only when "metrics_from" lists them.
bool IsThisMachine(const std::string& address) { return address == "127.0.0.1" || address == "::1"; }

// What every connection shares: the settings, the service, the TLS context, the limits
// and the metrics; and the event loops.
struct FrontState {
  FrontState(const ServerSettings& s, AccountService& service, const WallClock& clock)
      : settings(s),
        service(service),
        clock(clock),
        allowance(s.registerBurst, s.registerPerMinute, clock),
        readiness(service.store(), clock, metrics),
        maxConnectionsPerAddress(s.maxConnectionsPerAddress),
        keepAliveRequests(s.keepAliveRequests),
        keepAliveMillis(s.keepAliveSeconds * 1000) {}
  ~FrontState() { SSL_CTX_free(reloadedTls); }

  const ServerSettings& settings;
  AccountService& service;
  const WallClock& clock;
  asio::ssl::context tls{asio::ssl::context::tls_server};
  AddressCounts counts;
  RegistrationAllowance allowance;
  FrontMetrics metrics;
  Readiness readiness;
  // Leaving: /readyz fails and every answer closes its connection, while all is still
  // served. Draining (once stopped): no new connections either.
  std::atomic<bool> leaving{false};
  std::atomic<bool> draining{false};
  std::atomic<size_t> inProgress{0};
  // The limits a reload may change.
  std::atomic<int> maxConnectionsPerAddress;
  std::atomic<int64_t> keepAliveRequests;
  std::atomic<int64_t> keepAliveMillis;
  // The certificate and key of the last reload, which every handshake from then on takes
  // in place of `tls`'s (whose sessions and tickets stay, so sessions still resume).
  std::mutex reloadedMutex;
  SSL_CTX* reloadedTls = nullptr;

  // The reloaded context with a reference for the caller, or nullptr before any reload.
  SSL_CTX* ReloadedTls() {
    std::lock_guard lock(reloadedMutex);
    if (reloadedTls != nullptr) SSL_CTX_up_ref(reloadedTls);
    return reloadedTls;
  }
  // Whether a kept-alive connection that has taken `requests` and was opened at
  // `openedAtMillis` is closed after its answer now.
  bool WornOut(int64_t requests, int64_t openedAtMillis) const {
    const int64_t most = keepAliveRequests.load();
    const int64_t age = keepAliveMillis.load();
    return (most > 0 && requests >= most) || (age > 0 && clock.NowUnixMillis() - openedAtMillis >= age);
  }
  // Refused connections are told in the log at most once a second, with how many there were.
  std::mutex refusalLogMutex;
  std::chrono::steady_clock::time_point nextRefusalLine{};
  int refusalsUntold = 0;

  std::chrono::milliseconds Deadline() const { return std::chrono::milliseconds(settings.requestDeadlineMs); }
  bool FromTrustedProxy(const std::string& address) const {
    return std::find(settings.trustedProxies.begin(), settings.trustedProxies.end(), address) !=
           settings.trustedProxies.end();
  }
  bool MayReadMetrics(const std::string& address) const {
    return IsThisMachine(address) ||
           std::find(settings.metricsFrom.begin(), settings.metricsFrom.end(), address) != settings.metricsFrom.end();
  }
  void Refused(RefusedBecause cause, const std::string& why);
  // A connection the system has handed `loop`: served there, unless its address holds its share.
  void Admit(EventLoop& loop, tcp::socket socket);

  // Last: their connections' ends touch everything above.
  std::vector<std::unique_ptr<EventLoop>> loops;
};

void FrontState::Refused(RefusedBecause cause, const std::string& why) {
  metrics.ConnectionRefused(cause);
  const auto now = std::chrono::steady_clock::now();
  std::unique_lock lock(refusalLogMutex);
  ++refusalsUntold;
  if (now < nextRefusalLine) return;
  const int count = std::exchange(refusalsUntold, 0);
  nextRefusalLine = now + std::chrono::seconds(1);
  lock.unlock();
  log::Warning("accountd: refused " + std::to_string(count) + (count == 1 ? " connection" : " connections") +
               " in the last second; the latest " + why);
}

// One client connection, served by the event loop that accepted it (its handlers run on
// the loop's one thread, one at a time). It lives as
// long as an operation of it is pending. One from a trusted balancer begins with the PROXY
// header naming its client: the client's address is `address_` from then on.
class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(EventLoop& loop, tcp::socket socket, std::string address, bool counted)
      : front_(loop.front),
        loop_(loop),
        stream_(std::move(socket), loop.front.tls),
        peer_(address),
        address_(std::move(address)),
        counted_(counted),
        openedAtMillis_(loop.front.clock.NowUnixMillis()) {
    front_.metrics.ConnectionOpened();
  }

  ~Session() {
    if (inRequest_) --front_.inProgress;
    if (counted_) front_.counts.Leave(address_);
    front_.metrics.ConnectionClosed();
    std::lock_guard lock(loop_.sessionsMutex);
    loop_.sessions.erase(this);
  }

  void Begin() {
    {
      std::lock_guard lock(loop_.sessionsMutex);
      loop_.sessions.emplace(this, weak_from_this());
    }
    asio::dispatch(stream_.get_executor(), [self = shared_from_this()] {
      // The balancer's header and the handshake share the handshake's deadline.
      self->Lowest().expires_after(self->front_.Deadline());
      if (self->counted_) return self->Handshake();
      self->ReadProxyHeader();
    });
  }

  // Runs on the connection's loop once the server stops. A connection on its way to its first request
  // (its balancer's header, its handshake, or waiting right after) is served; one kept alive
  // after an answer is closed unless its next request has begun to arrive; one in the middle
  // of a request gets its answer and is closed after it.
  void Drain() {
    if (state_ != State::Waiting || requests_ == 0 || buffer_.size() > 0) return;
    beast::error_code ignored;
    if (Lowest().socket().available(ignored) > 0 || SSL_pending(stream_.native_handle()) > 0) return;
    Close();
  }

  beast::tcp_stream& Lowest() { return beast::get_lowest_layer(stream_); }
  asio::any_io_executor Executor() { return stream_.get_executor(); }
  // This connection's loop, counted as work until the answer posted to it has run.
  auto TrackedLoop() { return asio::prefer(Executor(), asio::execution::outstanding_work.tracked); }

 private:
  enum class State { ProxyHeader, Handshake, Waiting, Reading, Answering };

  void ReadProxyHeader() {
    state_ = State::ProxyHeader;
    Lowest().async_read_some(asio::buffer(proxyBytes_.data() + proxyHave_, proxyBytes_.size() - proxyHave_),
                             [self = shared_from_this()](const beast::error_code& error, size_t bytes) {
                               self->OnProxyBytes(error, bytes);
                             });
  }

  void OnProxyBytes(const beast::error_code& error, size_t bytes) {
    if (error) return Close();  // the balancer went away, or ran out of time
    proxyHave_ += bytes;
    const ProxyHeader header = ParseProxyHeader(std::string_view(proxyBytes_.data(), proxyHave_));
    if (header.status == ProxyHeader::Status::Incomplete && proxyHave_ < proxyBytes_.size()) return ReadProxyHeader();
    if (header.status != ProxyHeader::Status::Done) {
      front_.Refused(RefusedBecause::ProxyHeader,
                     "from the balancer " + peer_ + ": " + (header.error.empty() ? "a header too long" : header.error));
      return Close();
    }
    // LOCAL, UNKNOWN: the balancer speaks for itself (its health checks).
    if (!header.source.empty()) address_ = CanonicalAddress(header.source).value_or(header.source);
    if (!front_.counts.Enter(address_, front_.maxConnectionsPerAddress.load())) {
      front_.Refused(RefusedBecause::PerAddressLimit,
                     "from " + address_ + " (through " + peer_ + "), which holds max_connections_per_address already");
      return Close();
    }
    counted_ = true;
    proxyAfter_ = header.length;
    Handshake();
  }

  // The bytes after a balancer's header, if it sent any, are the handshake's first.
  void Handshake() {
    state_ = State::Handshake;
    const auto early = asio::buffer(proxyBytes_.data() + proxyAfter_, proxyHave_ - proxyAfter_);
    stream_.async_handshake(
        asio::ssl::stream_base::server, early,
        [self = shared_from_this()](const beast::error_code& error, size_t) { self->OnHandshake(error); });
  }

  void OnHandshake(const beast::error_code& error) {
    proxyBytes_ = {};
    if (error) return Close();
    WaitForRequest();
  }

  // A kept-alive connection may wait one deadline for the first byte of its next request.
  void WaitForRequest() {
    state_ = State::Waiting;
    if (front_.draining && requests_ > 0) return Close();
    if (buffer_.size() > 0) return StartRequest();  // the client sent it right after the last one
    Lowest().expires_after(front_.Deadline());
    stream_.async_read_some(buffer_.prepare(4096),
                            [self = shared_from_this()](const beast::error_code& error, size_t bytes) {
                              self->buffer_.commit(bytes);
                              if (error) return self->Close();
                              self->StartRequest();
                            });
  }

  // From its first byte, the whole request (header and body) has one deadline.
  void StartRequest() {
    state_ = State::Reading;
    inRequest_ = true;
    ++requests_;
    ++front_.inProgress;
    requestStart_ = std::chrono::steady_clock::now();
    route_ = "other";
    Lowest().expires_after(front_.Deadline());
    parser_.emplace();
    parser_->header_limit(kHeaderLimit);
    parser_->body_limit(kBodyLimit);
    http::async_read(stream_, buffer_, *parser_,
                     [self = shared_from_this()](const beast::error_code& error, size_t) { self->OnRead(error); });
  }

  void OnRead(const beast::error_code& error) {
    if (error == http::error::body_limit) return Write(413, std::string(), false, true);
    // Any other malformed request is refused; a client that went away, or ran out of
    // time, has nobody left to answer.
    if (error && error.category() == http::make_error_code(http::error::end_of_stream).category() &&
        error != http::error::end_of_stream && error != http::error::partial_message) {
      return Write(400, std::string(), false, true);
    }
    if (error) return Close();
    Answer(parser_->get());
  }

  void Answer(const http::request<http::string_body>& request) {
    const bool head = request.method() == http::verb::head;
    const bool keepAlive = request.keep_alive();
    const auto origin = request.find(http::field::origin);
    const std::string_view pageOrigin =
        origin == request.end() ? std::string_view() : std::string_view(origin->value().data(), origin->value().size());
    // Where the settings list the game's pages, a browser asks before a page may send its
    // requests, and every answer says which page may read it. Without pages the answers stay
    // as the game has always had them.
    const std::vector<std::string>& pages = front_.settings.corsOrigins;
    if (!pages.empty() && request.method() == http::verb::options) {
      cors_ = CorsPreflightHeaders(pages, pageOrigin);
      return Write(204, std::string(), keepAlive, true);
    }
    if (!pages.empty()) cors_ = CorsHeaders(pages, pageOrigin);
    if (request.method() != http::verb::get && !head) return Write(404, std::string(), keepAlive, true);
    const std::string_view target(request.target().data(), request.target().size());
    const size_t question = target.find('?');
    const std::string_view rawPath = target.substr(0, question);
    const std::string_view query =
        question == std::string_view::npos ? std::string_view() : target.substr(question + 1);
    if (rawPath == "/healthz") {
      route_ = "healthz";
      return Write(200, Envelope(AnswerCode::Ok, "ok"), keepAlive, !head);
    }
    if (rawPath == "/readyz") return AnswerReadiness(keepAlive, head);
    if (rawPath == "/metrics") {
      route_ = "metrics";
      if (!front_.MayReadMetrics(address_)) return Write(403, std::string(), keepAlive, true);
      return Write(200, front_.metrics.Text(front_.service.store().Pool(), front_.service.store().PruneRuns()),
                   keepAlive, !head, kMetricsText);
    }

    const std::string path = DecodePath(rawPath);
    const std::string_view route = ApiRouteName(path);
    if (!route.empty()) route_ = route;
    // A login without a uid opens an account as a registration does: one allowance for both.
    if (OpensAnAccount(path, query) && !front_.allowance.Take(address_)) {
      log::Warning("accountd: " + path + " refused 1429 (too many registrations) from " + address_);
      outcome_ = static_cast<int>(AnswerCode::TooManyRequests);
      return Write(429, Envelope(AnswerCode::TooManyRequests, "too many registrations"), keepAlive, !head);
    }
    // The service (and its database) works on a thread of its own, so this io thread goes on
    // with other connections' handshakes meanwhile; the answer is written back on this
    // connection's loop, which counts it as work until then, so the loop waits for it.
    loop_.OnStoreThread(
        [self = shared_from_this(), loop = TrackedLoop(), path, query = std::string(query), keepAlive, head]() mutable {
          ServiceAnswer answer = self->Serve(path, query);
          asio::post(loop, [self = std::move(self), answer = std::move(answer), keepAlive, head] {
            self->outcome_ = static_cast<int>(answer.code);
            self->Write(answer.httpStatus, answer.body, keepAlive, !head);
          });
        });
  }

  // 200 while the database answered within the last second and the instance is not leaving.
  void AnswerReadiness(bool keepAlive, bool head) {
    route_ = "readyz";
    auto answer = [self = shared_from_this(), loop = TrackedLoop(), keepAlive, head](bool ready) mutable {
      asio::post(loop, [self = std::move(self), ready, keepAlive, head] {
        const bool leaving = self->front_.leaving;
        const bool serving = ready && !leaving;
        const std::string why = leaving ? "draining" : "database unavailable";
        self->Write(serving ? 200 : 503,
                    serving ? Envelope(AnswerCode::Ok, "ready") : Envelope(AnswerCode::ServerError, why), keepAlive,
                    !head);
      });
    };
    if (front_.leaving) return answer(false);
    front_.readiness.Ask(std::move(answer),
                         [this](std::function<void()> work) { loop_.OnStoreThread(std::move(work)); });
  }

  // The service's answer; a failure inside it is a server error, never an exception out.
  // The store thread counts as busy until the answer is made, before it is handed back.
  ServiceAnswer Serve(const std::string& path, const std::string& query) {
    ServiceAnswer answer;
    front_.metrics.StoreThreadBusy();
    try {
      answer = front_.service.Handle(path, query);
    } catch (const std::exception&) {
      log::Error("accountd: a request failed inside the server");
      answer.httpStatus = 500;
      answer.code = AnswerCode::ServerError;
      answer.body = Envelope(AnswerCode::ServerError, "server error");
    }
    front_.metrics.StoreThreadIdle();
    return answer;
  }

  // `outcome_`, when a game's route set it, is the envelope's code; the HTTP status otherwise.
  void Write(int status, const std::string& body, bool keepAlive, bool withBody, const char* contentType = kJson) {
    state_ = State::Answering;
    // Counted before a byte of it leaves, so a client that has its answer finds it counted.
    front_.metrics.CountRequest(
        route_, outcome_ < 0 ? status : outcome_,
        std::chrono::duration<double>(std::chrono::steady_clock::now() - requestStart_).count());
    outcome_ = -1;
    // A connection closed after so many requests or so long sends its clients back to the
    // balancer, to spread over the instances again (a restarted one among them).
    keepAlive_ = keepAlive && !front_.leaving && !front_.WornOut(requests_, openedAtMillis_);
    const int64_t idleSeconds = std::max<int64_t>(1, front_.settings.requestDeadlineMs / 1000);
    out_ = Compose(status, body, keepAlive_, withBody, idleSeconds, cors_, contentType);
    cors_.clear();
    // A TLS 1.3 client gets its one session ticket with its first answer, in the same
    // write, instead of in a packet of its own right after the handshake.
    SSL* ssl = stream_.native_handle();
    if (!ticketSent_ && SSL_version(ssl) == TLS1_3_VERSION) SSL_new_session_ticket(ssl);
    ticketSent_ = true;
    // The last answer of a connection leaves in one segment with the connection's end: held
    // back here until Close sends the FIN, which takes the corked bytes along.
    if (!keepAlive_) {
      const int on = 1;
      setsockopt(Lowest().socket().native_handle(), IPPROTO_TCP, TCP_CORK, &on, sizeof(on));
    }
    Lowest().expires_after(front_.Deadline());
    asio::async_write(stream_, asio::buffer(out_),
                      [self = shared_from_this()](const beast::error_code& error, size_t) { self->OnWritten(error); });
  }

  void OnWritten(const beast::error_code& error) {
    inRequest_ = false;
    --front_.inProgress;
    if (error || !keepAlive_) return Close();
    WaitForRequest();
  }

  // Closes without a close_notify (the answers carry their length, and a client that went
  // quiet would keep a drain waiting for its reply), marked as an orderly end so the
  // session stays resumable.
  void Close() {
    SSL_set_quiet_shutdown(stream_.native_handle(), 1);
    SSL_shutdown(stream_.native_handle());
    beast::error_code ignored;
    Lowest().socket().shutdown(tcp::socket::shutdown_both, ignored);
    Lowest().close();
  }

  FrontState& front_;
  EventLoop& loop_;
  beast::ssl_stream<beast::tcp_stream> stream_;
  const std::string peer_;  // the connection's other end: the client, or its balancer
  std::string address_;     // the client's: the peer's, or the one its balancer named
  bool counted_;            // in the connections of `address_` (a balancer's once its header is read)
  std::array<char, kProxyHeaderLimit> proxyBytes_{};
  size_t proxyHave_ = 0;
  size_t proxyAfter_ = 0;  // where the header ended in proxyBytes_
  beast::flat_buffer buffer_{kHeaderLimit + kBodyLimit};
  std::optional<http::request_parser<http::string_body>> parser_;
  std::string out_;
  CorsHeaderList cors_;  // the game page's consent headers for the answer being written
  State state_ = State::Handshake;
  bool inRequest_ = false;
  int64_t requests_ = 0;  // begun on this connection (each answered before the next is read)
  const int64_t openedAtMillis_;
  bool keepAlive_ = true;
  bool ticketSent_ = false;
  std::chrono::steady_clock::time_point requestStart_;
  std::string_view route_ = "other";  // the metrics' name of the request's route (static text)
  int outcome_ = -1;
};

void EventLoop::Accept() {
  acceptor.async_accept(
      io, [this](const beast::error_code& error, tcp::socket socket) { OnAccept(error, std::move(socket)); });
}

void EventLoop::OnAccept(const beast::error_code& error, tcp::socket socket) {
  if (!acceptor.is_open() || error == asio::error::operation_aborted) return;
  if (error) {
    // Out of descriptors, most likely: try again shortly instead of spinning on the error.
    front.Refused(RefusedBecause::AcceptFailed, "could not be accepted: " + error.message());
    retry.expires_after(std::chrono::milliseconds(50));
    retry.async_wait([this](const beast::error_code& waited) {
      if (!waited) Accept();
    });
    return;
  }
  front.Admit(*this, std::move(socket));
  Accept();
}

void FrontState::Admit(EventLoop& loop, tcp::socket socket) {
  beast::error_code ignored;
  const std::string peer = socket.remote_endpoint(ignored).address().to_string();
  const std::string address = CanonicalAddress(peer).value_or(peer);
  // A balancer's connection is counted as its client's once its header names the client.
  if (FromTrustedProxy(address)) {
    std::make_shared<Session>(loop, std::move(socket), address, false)->Begin();
  } else if (counts.Enter(address, maxConnectionsPerAddress.load())) {
    std::make_shared<Session>(loop, std::move(socket), address, true)->Begin();
  } else {
    socket.close(ignored);  // this address holds its share already
    Refused(RefusedBecause::PerAddressLimit, "from " + address + ", which holds max_connections_per_address already");
  }
}

void EventLoop::AdmitPending() {
  beast::error_code failed;
  acceptor.non_blocking(true, failed);
  while (!failed) {
    tcp::socket socket(io);
    acceptor.accept(socket, failed);
    if (!failed) front.Admit(*this, std::move(socket));
  }
}

// The key-exchange groups of "tls_groups", in the server's order: with them, a client's
// first offer of a group outside the list (P-384, which some hosts' configuration puts
// first) is answered with a request for one of the server's instead.
bool SetKeyExchangeGroups(SSL_CTX* context, const ServerSettings& settings, std::string* error) {
  if (SSL_CTX_set1_groups_list(context, settings.tlsGroups.c_str()) == 1) return true;
  if (error != nullptr) *error = "tls_groups \"" + settings.tlsGroups + "\" names a group this OpenSSL does not know";
  return false;
}

// Whether `endpoint` is free: bound here without sharing, so another program listening on
// it already is told as before, instead of quietly sharing its connections with it.
bool PortIsFree(const tcp::endpoint& endpoint, beast::error_code& failed) {
  tcp::acceptor probe(asio::system_executor{});
  probe.open(endpoint.protocol(), failed);
  if (!failed) probe.set_option(asio::socket_base::reuse_address(true), failed);
  if (!failed) probe.bind(endpoint, failed);
  beast::error_code ignored;
  probe.close(ignored);
  return !failed;
}

// One loop's listening socket on `endpoint`, shared with the other loops' (SO_REUSEPORT):
// the system hands each new connection to one of them.
bool Listen(tcp::acceptor& acceptor, const tcp::endpoint& endpoint, beast::error_code& failed) {
  using ReusePort = asio::detail::socket_option::boolean<SOL_SOCKET, SO_REUSEPORT>;
  acceptor.open(endpoint.protocol(), failed);
  if (!failed) acceptor.set_option(asio::socket_base::reuse_address(true), failed);
  if (!failed) acceptor.set_option(ReusePort(true), failed);
  if (!failed) acceptor.bind(endpoint, failed);
  if (!failed) acceptor.listen(asio::socket_base::max_listen_connections, failed);
  return !failed;
}

// The server's certificate chain and key, checked against each other; nullptr with `error`.
SSL_CTX* LoadCertificate(const ServerSettings& settings, std::string* error) {
  SSL_CTX* context = SSL_CTX_new(TLS_server_method());
  if (context != nullptr && SSL_CTX_use_certificate_chain_file(context, settings.certPath.c_str()) == 1 &&
      SSL_CTX_use_PrivateKey_file(context, settings.keyPath.c_str(), SSL_FILETYPE_PEM) == 1 &&
      SSL_CTX_check_private_key(context) == 1) {
    SSL_CTX_set_session_id_context(context, reinterpret_cast<const unsigned char*>(kSessionContext),
                                   static_cast<unsigned int>(std::char_traits<char>::length(kSessionContext)));
    return context;
  }
  SSL_CTX_free(context);
  if (error != nullptr)
    *error = "cannot load the certificate " + settings.certPath + " with the key " + settings.keyPath;
  return nullptr;
}

// Every handshake takes the certificate of the last reload, if there was one.
int TakeReloadedCertificate(SSL* ssl, int*, void* front) {
  if (SSL_CTX* reloaded = static_cast<FrontState*>(front)->ReloadedTls()) {
    SSL_set_SSL_CTX(ssl, reloaded);
    SSL_CTX_free(reloaded);  // the connection holds its own reference now
  }
  return SSL_CLIENT_HELLO_SUCCESS;
}

// The ticket key every instance reads from one file: 80 bytes (a name, an HMAC key and
// an AES key), so a ticket one instance handed out is read by another.
bool LoadTicketKey(SSL_CTX* context, const std::string& path, std::string* error) {
  std::ifstream file(path, std::ios::binary);
  std::string key(80, '\0');
  if (!file.read(key.data(), static_cast<std::streamsize>(key.size()))) {
    *error = "cannot read 80 bytes of TLS ticket key from " + path;
    return false;
  }
  if (SSL_CTX_set_tlsext_ticket_keys(context, key.data(), static_cast<long>(key.size())) != 1) {
    *error = "cannot use the TLS ticket key in " + path;
    return false;
  }
  OPENSSL_cleanse(key.data(), key.size());
  return true;
}

}  // namespace

struct HttpsServer::Front : FrontState {
  using FrontState::FrontState;
};

HttpsServer::HttpsServer(const ServerSettings& settings, AccountService& service, const WallClock* clock)
    : settings_(settings), service_(service), clock_(clock) {}

HttpsServer::~HttpsServer() { Stop(); }

bool HttpsServer::Start(std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error != nullptr) *error = why;
    front_.reset();
    return false;
  };
  static const SystemWallClock systemClock;
  try {
    front_ = std::make_unique<Front>(settings_, service_, clock_ != nullptr ? *clock_ : systemClock);
    asio::ssl::context& tls = front_->tls;
    beast::error_code failed;
    tls.set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                        asio::ssl::context::no_sslv3 | asio::ssl::context::single_dh_use,
                    failed);
    tls.use_certificate_chain_file(settings_.certPath, failed);
    if (!failed) tls.use_private_key_file(settings_.keyPath, asio::ssl::context::pem, failed);
    if (failed || SSL_CTX_check_private_key(tls.native_handle()) != 1) {
      return fail("cannot load the certificate " + settings_.certPath + " with the key " + settings_.keyPath);
    }
    // A returning client resumes its session (by id from this cache, or by the ticket
    // OpenSSL hands out by default) and skips the full handshake.
    SSL_CTX* native = tls.native_handle();
    SSL_CTX_set_session_cache_mode(native, SSL_SESS_CACHE_SERVER);
    SSL_CTX_set_session_id_context(native, reinterpret_cast<const unsigned char*>(kSessionContext),
                                   static_cast<unsigned int>(std::char_traits<char>::length(kSessionContext)));
    SSL_CTX_sess_set_cache_size(native, 100000);
    SSL_CTX_set_timeout(native, 2 * 3600);
    // Tickets are handed out one to a connection, with its first answer (Session::Write):
    // not the two that would otherwise follow every handshake in packets of their own.
    SSL_CTX_set_num_tickets(native, 0);
    std::string why;
    if (!SetKeyExchangeGroups(native, settings_, &why)) return fail(why);
    if (!settings_.ticketKeyPath.empty() && !LoadTicketKey(native, settings_.ticketKeyPath, &why)) return fail(why);
    SSL_CTX_set_client_hello_cb(native, TakeReloadedCertificate, front_.get());

    const std::string where = settings_.address + ":" + std::to_string(settings_.port);
    const asio::ip::address address = asio::ip::make_address(settings_.address, failed);
    if (failed) return fail("cannot listen on " + where + ": not an IP address");
    tcp::endpoint endpoint(address, static_cast<unsigned short>(settings_.port));
    if (settings_.port != 0 && !PortIsFree(endpoint, failed)) {
      return fail("cannot listen on " + where + ": " + failed.message());
    }
    const int loops = IoThreadsOf(settings_);
    // The store threads are shared out among the loops, one each at least.
    const int storeThreads = StoreThreadsOf(settings_);
    int storeThreadsInAll = 0;
    for (int i = 0; i < loops; ++i) {
      const int share = std::max(1, storeThreads / loops + (i < storeThreads % loops ? 1 : 0));
      storeThreadsInAll += share;
      auto& loop = front_->loops.emplace_back(std::make_unique<EventLoop>(*front_, static_cast<size_t>(share)));
      // The first socket takes the port (any free one for port 0), the others share it.
      if (!Listen(loop->acceptor, endpoint, failed)) return fail("cannot listen on " + where + ": " + failed.message());
      endpoint.port(loop->acceptor.local_endpoint().port());
    }
    port_ = endpoint.port();

    for (auto& loop : front_->loops) {
      loop->Accept();
      loop->thread = std::thread([loop = loop.get()] {
        for (;;) {
          try {
            loop->io.run();
            return;
          } catch (const std::exception& e) {
            log::Error(std::string("accountd: a connection failed inside the server: ") + e.what());
          }
        }
      });
    }
    log::Info("accountd: serving https://" + settings_.address + ":" + std::to_string(port_) + " on " +
              std::to_string(loops) + " io threads (an event loop and a listening socket each) and " +
              std::to_string(storeThreadsInAll) + " store threads");
    return true;
  } catch (const std::exception& e) {
    return fail(std::string("cannot start the HTTPS front: ") + e.what());
  }
}

void HttpsServer::BeginDrain() {
  if (!front_ || front_->leaving.exchange(true)) return;
  log::Info("accountd: draining: /readyz fails from now on, and every answer closes its connection");
}

void HttpsServer::Stop() {
  if (!front_ || front_->loops.empty() || !front_->loops.front()->thread.joinable()) return;
  Front& front = *front_;
  front.leaving = true;
  front.draining = true;
  for (auto& loop : front.loops) {
    asio::post(loop->io, [loop = loop.get()] {
      beast::error_code ignored;
      loop->AdmitPending();
      loop->acceptor.close(ignored);
      loop->retry.cancel();
    });
  }
  for (auto& loop : front.loops) {
    std::vector<std::shared_ptr<Session>> open;
    {
      std::lock_guard lock(loop->sessionsMutex);
      for (auto& [raw, weak] : loop->sessions) {
        if (auto session = weak.lock()) open.push_back(std::move(session));
      }
    }
    // Outside the lock: the last owner of a session may be this thread, and its end takes the lock.
    for (auto& session : open) asio::post(session->Executor(), [session] { session->Drain(); });
  }
  // A loop's thread returns once no connection of it is left: every one that is still
  // reading or writing has its deadline.
  for (auto& loop : front.loops) loop->thread.join();
  // Every request handed to the service has been answered by now.
  for (auto& loop : front.loops) loop->store.join();
  // A handler a loop left unrun (a drain posted to a session that was ending as it ran out
  // of work) runs here, while every part of the front a session's end touches still exists;
  // left to the io context's own end, it would end its session after them.
  for (auto& loop : front.loops) {
    loop->io.restart();
    loop->io.poll();
  }
  log::Info("accountd: stopped serving");
}

bool HttpsServer::Reload(const ServerSettings& fresh, std::string* error) {
  if (!front_) return false;
  SSL_CTX* certificate = LoadCertificate(fresh, error);
  if (certificate == nullptr) return false;
  Front& front = *front_;
  {
    std::lock_guard lock(front.reloadedMutex);
    std::swap(front.reloadedTls, certificate);
  }
  SSL_CTX_free(certificate);  // the one before, once its last handshake lets go of it
  front.maxConnectionsPerAddress = fresh.maxConnectionsPerAddress;
  front.keepAliveRequests = fresh.keepAliveRequests;
  front.keepAliveMillis = fresh.keepAliveSeconds * 1000;
  front.allowance.SetLimits(fresh.registerBurst, fresh.registerPerMinute);
  return true;
}

size_t HttpsServer::RequestsInProgress() const { return front_ ? front_->inProgress.load() : 0; }

}  // namespace dg::accountd
