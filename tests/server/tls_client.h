#pragma once
// A blocking client of the account server's HTTPS front at the byte level, for tests and
// the load benchmark: it can connect from a chosen loopback address, hold a connection
// without a handshake, send a request in pieces, resume a TLS session, and see exactly
// which header bytes come back. Every wait is bounded (`guardSeconds`), so a server that
// never answers fails a test instead of hanging it.
#include <openssl/ssl.h>

#include <optional>
#include <string>

namespace dg::test {

struct RawAnswer {
  int status = 0;
  std::string head;  // the status line and the headers, each line ending in "\r\n", without the blank line
  std::string body;
};

class TlsClient {
 public:
  // `caPath`: the PEM of the CA the server's certificate must chain to; empty: the server
  // is not checked.
  explicit TlsClient(const std::string& caPath, int guardSeconds = 20);
  ~TlsClient();
  TlsClient(const TlsClient&) = delete;
  TlsClient& operator=(const TlsClient&) = delete;

  // The key-exchange groups the client offers from now on, its first choice first (it sends
  // a key share for that one only); false when OpenSSL knows none of them.
  bool OfferGroups(const std::string& groups);
  // A TCP connection to `to`:port from `from` (loopback addresses). False if refused.
  bool Connect(int port, const std::string& from = "127.0.0.1", const std::string& to = "127.0.0.1");
  // The TLS handshake on the connection, resuming `resume` when given. False if it failed.
  bool Handshake(SSL_SESSION* resume = nullptr);
  // True when the last handshake resumed a session instead of a full one.
  bool Resumed() const;
  // The key-exchange group the last handshake agreed on (OpenSSL's name), empty if none.
  std::string AgreedGroup() const;
  // The session to resume later (the caller frees it with SSL_SESSION_free).
  SSL_SESSION* TakeSession() const;
  // How many session tickets the server has handed over on this connection so far (they
  // are read along with the answers).
  int TicketsReceived() const { return tickets_; }

  // Sends bytes over TLS once the handshake is done, over plain TCP before it.
  bool Send(const std::string& bytes);
  // Reads one answer (head, then Content-Length bytes of body unless `headOnly`).
  std::optional<RawAnswer> Read(bool headOnly = false);
  // Waits up to `waitMs` for the server to close the connection: true once it has.
  bool ClosedWithin(int waitMs);
  // Waits (bounded by the guard) until the server closes the connection.
  bool WaitForClose();
  void Close();

 private:
  // Up to `size` bytes into `out`; 0 at the end of the stream, -1 on an error or timeout.
  int Receive(char* out, int size);

  SSL_CTX* context_ = nullptr;
  SSL* ssl_ = nullptr;
  int socket_ = -1;
  int guardSeconds_;
  int tickets_ = 0;
  std::string pending_;  // bytes read past the last answer
};

}  // namespace dg::test
