#pragma once
// The SDK's own thread: listener events are run here, one after another in the order they
// were posted, never on the caller's thread.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace dg {

class AdEventThread {
 public:
  AdEventThread();
  // Stops the thread; tasks not yet run are dropped.
  ~AdEventThread();
  AdEventThread(const AdEventThread&) = delete;
  AdEventThread& operator=(const AdEventThread&) = delete;

  // Any thread: runs `task` on the event thread after everything posted before it.
  void Post(std::function<void()> task);
  // Blocks until every task posted before the call has run, or `limit` passed; true when
  // they all ran. Called on the event thread itself it cannot wait and answers false.
  bool WaitIdle(std::chrono::milliseconds limit);
  bool OnThread() const { return std::this_thread::get_id() == thread_.get_id(); }
  // True while a posted task has not finished.
  bool Pending();

 private:
  void Run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::deque<std::function<void()>> tasks_;
  uint64_t posted_ = 0;    // tasks ever posted
  uint64_t finished_ = 0;  // tasks ever finished
  bool stopping_ = false;
  std::thread thread_;  // last: starts once the members above exist
};

}  // namespace dg
