#pragma once
// Pieces shared by the account tests: an HTTP client that remembers every transfer so a
// test can wait for answers between frames (a bounded condition wait, never a sleep), a
// frame pump built on it, and the reference account server run in-process on 127.0.0.1
// with an ephemeral port and the test certificate authority.
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "account_service.h"
#include "account_store.h"
#include "https_server.h"
#include "platform/engine/world.h"
#include "platform/drivers/net/http_client.h"
#include "platform/time/wall_clock.h"
#include "server_settings.h"

namespace dg::test {

class TrackingHttpClient final : public HttpClient {
 public:
  explicit TrackingHttpClient(HttpClient& inner) : inner_(inner) {}

  std::shared_ptr<HttpTransfer> Start(HttpRequest request) override {
    auto transfer = inner_.Start(request);
    std::lock_guard lock(mutex_);
    requests_.push_back(std::move(request));
    transfers_.push_back(transfer);
    return transfer;
  }

  std::vector<HttpRequest> Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  // URLs of the requests so far whose URL contains `fragment`.
  std::vector<std::string> UrlsWith(const std::string& fragment) const {
    std::vector<std::string> urls;
    for (const HttpRequest& r : Requests())
      if (r.url.find(fragment) != std::string::npos) urls.push_back(r.url);
    return urls;
  }
  // Waits at most `limit` for the oldest transfer still in flight; false when none is.
  bool WaitForOne(std::chrono::milliseconds limit) const {
    std::shared_ptr<HttpTransfer> waiting;
    {
      std::lock_guard lock(mutex_);
      for (const auto& t : transfers_)
        if (!t->done()) {
          waiting = t;
          break;
        }
    }
    if (!waiting) return false;
    waiting->WaitFor(limit);
    return true;
  }

 private:
  HttpClient& inner_;
  mutable std::mutex mutex_;
  std::vector<HttpRequest> requests_;
  std::vector<std::shared_ptr<HttpTransfer>> transfers_;
};

// Runs frames until `done()` holds, waiting for answers in flight between frames. False
// when it still does not hold after `limit` of real time or `maxFrames` frames.
inline bool PumpUntil(World& world, const TrackingHttpClient& http, const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::seconds(20), int maxFrames = 20000) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (int frame = 0; frame < maxFrames; ++frame) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    http.WaitForOne(std::chrono::milliseconds(200));
    world.Step(1.0f / 60.0f);
  }
  return done();
}

// diamondgrove-accountd's service and HTTPS front in this process.
class ReferenceServer {
 public:
  static constexpr const char* kAppKey = "40213378650142";
  static constexpr const char* kSecret = "Qw3rTy9UiOp2";

  // Starts at once; ok() tells whether it serves (error() says why not).
  ReferenceServer();
  ~ReferenceServer();
  ReferenceServer(const ReferenceServer&) = delete;
  ReferenceServer& operator=(const ReferenceServer&) = delete;

  bool ok() const { return ok_; }
  const std::string& error() const { return error_; }
  // "https://127.0.0.1:PORT/" (ending in a slash, as the game's base URL does).
  std::string BaseUrl() const;
  int port() const { return server_ ? server_->port() : -1; }
  accountd::AccountStore& store() { return *store_; }
  // Stops serving: the port then refuses connections.
  void Stop();

 private:
  std::string folder_;
  accountd::ServerSettings settings_;
  // The server's own clock, at the same instant as the game tests' wall clock.
  ManualWallClock clock_;
  std::unique_ptr<accountd::AccountStore> store_;
  std::unique_ptr<accountd::AccountService> service_;
  std::unique_ptr<accountd::HttpsServer> server_;
  bool ok_ = false;
  std::string error_;
};

}  // namespace dg::test
