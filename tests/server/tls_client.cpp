#include "tls_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace dg::test {
namespace {

constexpr int kClosed = 0;
constexpr int kTimedOut = -1;

void SetReceiveTimeout(int socket, int ms) {
  timeval limit{};
  limit.tv_sec = ms / 1000;
  limit.tv_usec = (ms % 1000) * 1000;
  setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
  setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
}

}  // namespace

TlsClient::TlsClient(const std::string& caPath, int guardSeconds) : guardSeconds_(guardSeconds) {
  // SSL_write writes to the socket without MSG_NOSIGNAL: a write to a connection the
  // server has just closed (a deadline met, a drain) must fail there, not end the program
  // that writes with SIGPIPE.
  static const bool sigpipeIgnored = [] { return std::signal(SIGPIPE, SIG_IGN) != SIG_ERR; }();
  (void)sigpipeIgnored;
  context_ = SSL_CTX_new(TLS_client_method());
  // Every ticket the server hands over is a new session: counted, not kept (TakeSession
  // takes the last one from the connection).
  SSL_CTX_set_session_cache_mode(context_, SSL_SESS_CACHE_CLIENT | SSL_SESS_CACHE_NO_INTERNAL_STORE);
  SSL_CTX_sess_set_new_cb(context_, [](SSL* ssl, SSL_SESSION*) {
    ++static_cast<TlsClient*>(SSL_get_app_data(ssl))->tickets_;
    return 0;
  });
  // No CA: the server is not checked (the load client, whose own cost should stay small).
  if (!caPath.empty()) {
    SSL_CTX_load_verify_locations(context_, caPath.c_str(), nullptr);
    SSL_CTX_set_verify(context_, SSL_VERIFY_PEER, nullptr);
  }
}

TlsClient::~TlsClient() {
  Close();
  SSL_CTX_free(context_);
}

bool TlsClient::Connect(int port, const std::string& from, const std::string& to) {
  Close();
  socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
  if (socket_ < 0) return false;
  SetReceiveTimeout(socket_, guardSeconds_ * 1000);
  const int one = 1;
  setsockopt(socket_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
  sockaddr_in source{};
  source.sin_family = AF_INET;
  inet_pton(AF_INET, from.c_str(), &source.sin_addr);
  if (bind(socket_, reinterpret_cast<const sockaddr*>(&source), sizeof(source)) != 0) return false;
  sockaddr_in server{};
  server.sin_family = AF_INET;
  server.sin_port = htons(static_cast<uint16_t>(port));
  inet_pton(AF_INET, to.c_str(), &server.sin_addr);
  return connect(socket_, reinterpret_cast<const sockaddr*>(&server), sizeof(server)) == 0;
}

bool TlsClient::Handshake(SSL_SESSION* resume) {
  ssl_ = SSL_new(context_);
  SSL_set_app_data(ssl_, this);
  tickets_ = 0;
  SSL_set_fd(ssl_, socket_);
  if (SSL_CTX_get_verify_mode(context_) != SSL_VERIFY_NONE) SSL_set1_host(ssl_, "127.0.0.1");
  if (resume != nullptr) SSL_set_session(ssl_, resume);
  return SSL_connect(ssl_) == 1;
}

bool TlsClient::OfferGroups(const std::string& groups) {
  return SSL_CTX_set1_groups_list(context_, groups.c_str()) == 1;
}

std::string TlsClient::AgreedGroup() const {
  const char* name = ssl_ != nullptr ? SSL_group_to_name(ssl_, SSL_get_negotiated_group(ssl_)) : nullptr;
  return name != nullptr ? name : "";
}

bool TlsClient::Resumed() const { return ssl_ != nullptr && SSL_session_reused(ssl_) == 1; }

SSL_SESSION* TlsClient::TakeSession() const { return ssl_ != nullptr ? SSL_get1_session(ssl_) : nullptr; }

bool TlsClient::Send(const std::string& bytes) {
  if (bytes.empty()) return true;
  if (ssl_ != nullptr)
    return SSL_write(ssl_, bytes.data(), static_cast<int>(bytes.size())) == static_cast<int>(bytes.size());
  return ::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

int TlsClient::Receive(char* out, int size) {
  errno = 0;
  if (ssl_ == nullptr) {
    const ssize_t got = ::recv(socket_, out, static_cast<size_t>(size), 0);
    if (got >= 0) return static_cast<int>(got);
    return errno == EAGAIN || errno == EWOULDBLOCK ? kTimedOut : kClosed;
  }
  for (;;) {
    const int got = SSL_read(ssl_, out, size);
    if (got > 0) return got;
    const int why = SSL_get_error(ssl_, got);
    // A session ticket arriving after the handshake is read without data: read on.
    if (why == SSL_ERROR_WANT_READ && errno == 0) continue;
    if (why == SSL_ERROR_WANT_READ || (why == SSL_ERROR_SYSCALL && (errno == EAGAIN || errno == EWOULDBLOCK))) {
      return kTimedOut;
    }
    return kClosed;  // close_notify, a plain close, a reset
  }
}

std::optional<RawAnswer> TlsClient::Read(bool headOnly) {
  char chunk[16384];
  size_t end = 0;
  while ((end = pending_.find("\r\n\r\n")) == std::string::npos) {
    const int got = Receive(chunk, sizeof(chunk));
    if (got <= 0) return std::nullopt;
    pending_.append(chunk, static_cast<size_t>(got));
  }
  RawAnswer answer;
  answer.head = pending_.substr(0, end + 2);
  pending_.erase(0, end + 4);
  answer.status = std::atoi(answer.head.c_str() + answer.head.find(' ') + 1);
  size_t length = 0;
  const size_t at = answer.head.find("\r\nContent-Length: ");
  if (at != std::string::npos) length = std::strtoul(answer.head.c_str() + at + 18, nullptr, 10);
  if (headOnly) length = 0;
  while (pending_.size() < length) {
    const int got = Receive(chunk, sizeof(chunk));
    if (got <= 0) return std::nullopt;
    pending_.append(chunk, static_cast<size_t>(got));
  }
  answer.body = pending_.substr(0, length);
  pending_.erase(0, length);
  return answer;
}

bool TlsClient::ClosedWithin(int waitMs) {
  SetReceiveTimeout(socket_, std::max(1, waitMs));  // a timeout of 0 would wait for ever
  char chunk[4096];
  int got = 0;
  // Whatever the server sends before it closes (a refusal) is read past.
  while ((got = Receive(chunk, sizeof(chunk))) > 0) pending_.append(chunk, static_cast<size_t>(got));
  SetReceiveTimeout(socket_, guardSeconds_ * 1000);
  return got == kClosed;
}

bool TlsClient::WaitForClose() { return ClosedWithin(guardSeconds_ * 1000); }

void TlsClient::Close() {
  // A session freed without a shutdown counts as broken and could not be resumed.
  if (ssl_ != nullptr) {
    SSL_set_quiet_shutdown(ssl_, 1);
    SSL_shutdown(ssl_);
    SSL_free(ssl_);
  }
  ssl_ = nullptr;
  if (socket_ >= 0) ::close(socket_);
  socket_ = -1;
  pending_.clear();
}

}  // namespace dg::test
