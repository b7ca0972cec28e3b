#pragma once
// An account server of the fuzz targets: its service over an in-memory database, on a
// clock that stands still, answering without HTTP.
#include <memory>
#include <string>

#include "account_service.h"
#include "account_store.h"
#include "fuzz_support.h"
#include "platform/time/wall_clock.h"

namespace dg::fuzz {

class ServerFixture {
 public:
  static constexpr const char* kAppKey = "fuzz_app";
  static constexpr const char* kSecret = "fuzz_secret";

  ServerFixture() {
    QuietLog();
    settings_.appKey = kAppKey;
    settings_.secret = kSecret;
    settings_.databasePath = ":memory:";
    Reopen();
  }

  accountd::AccountService& service() { return *service_; }
  const ManualWallClock& clock() const { return clock_; }
  int64_t nowSeconds() const { return clock_.NowUnixMillis() / 1000; }

  // A fresh, empty database: signed requests open accounts, so a long run starts over
  // now and then instead of growing without end.
  void Reopen() {
    service_.reset();
    store_.reset();
    std::string error;
    store_ = accountd::AccountStore::Open(settings_.databasePath, &error);
    Require(store_ != nullptr, "the in-memory account database opens");
    service_ = std::make_unique<accountd::AccountService>(settings_, *store_, clock_);
  }

 private:
  accountd::ServerSettings settings_;
  ManualWallClock clock_;
  std::unique_ptr<accountd::AccountStore> store_;
  std::unique_ptr<accountd::AccountService> service_;
};

}  // namespace dg::fuzz
