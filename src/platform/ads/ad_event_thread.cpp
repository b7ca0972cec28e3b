/*
 * Passes tasks from posting threads to one worker through a queue, with a single mutex guarding
 * the queue, counters and stop flag.
 */
#include "platform/ads/ad_event_thread.h"

#include "platform/ads/ad_event_task.h"
#include "platform/log/log.h"

namespace dg {

AdEventThread::AdEventThread() : thread_([this] { Run(); }) {}

AdEventThread::~AdEventThread() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    tasks_.clear();
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void AdEventThread::Post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    tasks_.push_back(std::move(task));
    ++posted_;
  }
  wake_.notify_one();
}

bool AdEventThread::WaitIdle(std::chrono::milliseconds limit) {
  if (OnThread()) {
    log::Error("ad SDK: WaitIdle called from a listener event; it cannot wait for itself");
    return false;
  }
  std::unique_lock lock(mutex_);
  // Fixed at entry: with 5 posted and 3 finished it waits for 5, however many are posted later.
  const uint64_t target = posted_;
  return done_.wait_for(lock, limit, [&] { return finished_ >= target || stopping_; }) && finished_ >= target;
}

bool AdEventThread::Pending() {
  std::lock_guard lock(mutex_);
  return finished_ < posted_;
}

void AdEventThread::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stopping_ || !tasks_.empty(); });
    if (stopping_) break;
    std::function<void()> task = std::move(tasks_.front());
    tasks_.pop_front();
    // Released while the task runs, so the task can itself call Post without deadlock.
    lock.unlock();
    RunAdEventTask(task);
    lock.lock();
    ++finished_;
    done_.notify_all();
  }
  // Dropped tasks never raise the finished count, so waiters are woken here to see the stop.
  done_.notify_all();
}

}  // namespace dg
