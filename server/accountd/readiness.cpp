/*
 * Answers readiness checks from a shared database round trip. Ask replies from a recent result, or
 * queues the callback and starts RoundTrip through the runner if none is under way; RoundTrip
 * records the result and then answers everyone queued. The mutex guards the result and the queue,
 * and is released before the runner or a callback is called.
 */
#include "readiness.h"

#include <chrono>

#include "platform/log/log.h"

namespace dg::accountd {

Readiness::Readiness(AccountStore& store, const WallClock& clock, FrontMetrics& metrics)
    : store_(store), clock_(clock), metrics_(metrics) {}

void Readiness::Ask(Answer answer, const Runner& run) {
  const int64_t now = clock_.NowUnixMillis();
  std::unique_lock lock(mutex_);
  // A clock set back makes the last answer unknown rather than fresh for longer.
  if (checkedAt_ && now >= *checkedAt_ && now - *checkedAt_ < kTrustMillis) {
    const bool ready = ready_;
    lock.unlock();
    return answer(ready);
  }
  if (checkingSince_) {
    // checkingSince_ stays set until RoundTrip ends, so a hanging database ties up one store
    // thread, not one per check.
    if (now - *checkingSince_ >= kHangMillis || now < *checkingSince_) {
      lock.unlock();
      return answer(false);
    }
    waiting_.push_back(std::move(answer));
    return;
  }
  checkingSince_ = now;
  waiting_.push_back(std::move(answer));
  lock.unlock();
  run([this] { RoundTrip(); });
}

void Readiness::RoundTrip() {
  metrics_.StoreThreadBusy();
  const auto start = std::chrono::steady_clock::now();
  const bool ready = store_.ReadSwitches().has_value();
  metrics_.DatabaseRoundTrip(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  metrics_.StoreThreadIdle();
  std::vector<Answer> answers;
  bool changed = false;
  {
    std::lock_guard lock(mutex_);
    changed = !checkedAt_ || ready != ready_;
    ready_ = ready;
    checkedAt_ = clock_.NowUnixMillis();
    checkingSince_.reset();
    // Taking the queue in the same locked step as the new result leaves no callback behind; a
    // later Ask sees the fresh answer.
    answers.swap(waiting_);
  }
  if (changed && ready) log::Info("accountd: ready: the database answers");
  if (changed && !ready) log::Warning("accountd: not ready: the database does not answer: " + store_.LastError());
  for (Answer& answer : answers) answer(ready);
}

}  // namespace dg::accountd
