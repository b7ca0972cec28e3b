#pragma once
// The account server's HTTPS front: event-driven, so a slow or idle client holds one
// connection and never a worker. It listens on the configured address, answers GET (and
// HEAD) requests through the service, and itself `GET /healthz` (the process serves),
// `GET /readyz` (the database answers and the instance is not draining) and `GET /metrics`
// (to loopback and the "metrics_from" addresses). Behind a balancer listed in
// "trusted_proxies", each connection's PROXY header names the client. It keeps connections alive
// for as many requests as a client sends. Every handshake, request and answer has one
// deadline; one client address may hold only so many connections and make only so many
// registrations. A returning client resumes its TLS session instead of a full handshake.
// The service runs on threads of its own, as many as the io threads, so a request waiting
// on the database holds up no other connection.
#include <cstddef>
#include <memory>
#include <string>

#include "account_service.h"
#include "platform/time/wall_clock.h"
#include "server_settings.h"

namespace dg::accountd {

class HttpsServer {
 public:
  // `clock` paces the registration allowance and ages kept-alive connections (the system
  // clock when null); it must outlive the server.
  HttpsServer(const ServerSettings& settings, AccountService& service, const WallClock* clock = nullptr);
  // Stops serving if still running.
  ~HttpsServer();
  HttpsServer(const HttpsServer&) = delete;
  HttpsServer& operator=(const HttpsServer&) = delete;

  // Loads the certificate, binds the configured address and port (0: any free port) and
  // serves on io threads of its own. False with `error` naming what failed.
  bool Start(std::string* error);
  // The bound port, once started.
  int port() const { return port_; }
  // The first step of a drain: GET /readyz fails (a balancer stops sending new clients)
  // and every answer closes its connection, while everything is still served.
  void BeginDrain();
  // Stops accepting (the connections the system has completed already are taken), lets
  // every handshake under way finish and every request received be answered (each within
  // its deadline), closes the kept-alive connections that wait for their next request,
  // then joins the threads.
  void Stop();

  // What re-read settings may change while serving (a reload): the certificate and key
  // (for handshakes from now on), the per-address and registration limits and the
  // kept-alive connections' limits. False with `error` (nothing changed) when the new
  // certificate and key cannot be loaded.
  bool Reload(const ServerSettings& fresh, std::string* error);

  // Requests whose first byte has arrived and whose answer is not yet written (for tests
  // that stop a server in the middle of one).
  size_t RequestsInProgress() const;

 private:
  struct Front;
  const ServerSettings& settings_;
  AccountService& service_;
  const WallClock* clock_;
  std::unique_ptr<Front> front_;
  int port_ = -1;
};

}  // namespace dg::accountd
