#pragma once
// The account server's HTTPS front: 127.0.0.1 only, GET requests handed to the service.
#include <memory>
#include <string>
#include <thread>

#include "account_service.h"
#include "server_settings.h"

namespace httplib {
class SSLServer;
}

namespace dg::accountd {

class HttpsServer {
 public:
  HttpsServer(const ServerSettings& settings, AccountService& service);
  // Stops serving if still running.
  ~HttpsServer();
  HttpsServer(const HttpsServer&) = delete;
  HttpsServer& operator=(const HttpsServer&) = delete;

  // Loads the certificate, binds 127.0.0.1 and the configured port (0: any free port) and
  // serves on a thread of its own. False with `error` naming what failed.
  bool Start(std::string* error);
  // The bound port, once started.
  int port() const { return port_; }
  // Stops accepting, lets requests in progress finish, joins the thread.
  void Stop();

 private:
  const ServerSettings& settings_;
  AccountService& service_;
  std::unique_ptr<httplib::SSLServer> server_;
  std::thread thread_;
  int port_ = -1;
};

}  // namespace dg::accountd
