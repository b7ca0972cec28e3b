#pragma once
// An HTTPS server on 127.0.0.1 and an ephemeral port for tests, serving in a thread of its
// own until destroyed.
#include <httplib.h>

#include <chrono>
#include <string>
#include <thread>

namespace dg::test {

class LocalHttpsServer {
 public:
  LocalHttpsServer(const std::string& certPath, const std::string& keyPath)
      : server_(certPath.c_str(), keyPath.c_str()) {
    server_.set_tcp_nodelay(true);
  }
  ~LocalHttpsServer() { Stop(); }
  LocalHttpsServer(const LocalHttpsServer&) = delete;
  LocalHttpsServer& operator=(const LocalHttpsServer&) = delete;

  httplib::SSLServer& server() { return server_; }
  bool valid() const { return server_.is_valid(); }

  // Binds and starts serving; returns the port, or -1.
  int Start() {
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) return -1;
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // stop() is only heard once the accept loop runs; the socket already listens, so
    // requests queue meanwhile.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!server_.is_running() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::yield();
    }
    return port_;
  }

  void Stop() {
    if (thread_.joinable()) {
      server_.stop();
      thread_.join();
    }
  }

  std::string Url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(port_) + path; }

 private:
  httplib::SSLServer server_;
  std::thread thread_;
  int port_ = -1;
};

}  // namespace dg::test
