#pragma once
// Whether this instance should be sent players: its database answers a round trip, and it
// is not draining. The answer of one round trip is trusted for half a second, so a
// balancer's checks cost the database at most two statements a second and an instance
// whose database went away says so within a second, however its checks fall; while a round
// trip is under way, the checks that come wait for it, and once it has taken a second they
// are answered "no" at once (a database that hangs is as good as gone).
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "account_store.h"
#include "front_metrics.h"
#include "platform/time/wall_clock.h"

namespace dg::accountd {

class Readiness {
 public:
  using Answer = std::function<void(bool ready)>;
  // Runs a piece of work off the caller's thread (the store threads).
  using Runner = std::function<void(std::function<void()>)>;

  Readiness(AccountStore& store, const WallClock& clock, FrontMetrics& metrics);

  // Calls `answer` once the database's answer of the last half second is known: at once from the
  // last round trip, or from the one `run` starts (on whichever thread runs it).
  void Ask(Answer answer, const Runner& run);

 private:
  static constexpr int64_t kTrustMillis = 500;
  static constexpr int64_t kHangMillis = 1000;
  void RoundTrip();

  AccountStore& store_;
  const WallClock& clock_;
  FrontMetrics& metrics_;
  std::mutex mutex_;
  std::optional<int64_t> checkedAt_;  // when the last round trip ended (the clock's milliseconds)
  bool ready_ = false;
  std::optional<int64_t> checkingSince_;
  std::vector<Answer> waiting_;
};

}  // namespace dg::accountd
