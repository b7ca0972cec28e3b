// The page's ad SDK events: the page has one thread, so the events run on it, but never
// inside the call that posted them: each runs from the browser's task queue after the
// current frame's work, in posting order. WaitIdle runs what is due at once (there is no
// other thread to wait for).
#include <emscripten.h>

#include <set>
#include <string>

#include "platform/ads/ad_event_task.h"
#include "platform/ads/ad_event_thread.h"
#include "platform/log/log.h"

namespace dg {
namespace {

// The live event queues: a queue destroyed before its call came drops its tasks.
std::set<AdEventThread*>& Live() {
  static std::set<AdEventThread*> live;
  return live;
}

AdEventThread* g_running = nullptr;  // the queue whose task is running now

// True while the program is parked in a wait that handed control to the browser (a frame,
// a store commit, a script's wait): a task must not run then, as a store write it made
// would have to wait too, inside the other wait.
EM_JS(int, dg_web_program_parked, (), { return Asyncify.currData ? 1 : 0; });

}  // namespace

AdEventThread::AdEventThread() { Live().insert(this); }

AdEventThread::~AdEventThread() {
  Live().erase(this);
  stopping_ = true;
  tasks_.clear();
}

void AdEventThread::Post(std::function<void()> task) {
  if (stopping_) return;
  tasks_.push_back(std::move(task));
  ++posted_;
  // Runs the oldest task from the browser's queue, later again while the program is parked.
  static void (*runWhenFree)(void*) = nullptr;
  runWhenFree = [](void* self) {
    auto* queue = static_cast<AdEventThread*>(self);
    if (!Live().count(queue)) return;
    if (dg_web_program_parked()) {
      emscripten_async_call(runWhenFree, self, 1);
      return;
    }
    queue->Run();
  };
  emscripten_async_call(runWhenFree, this, 0);
}

bool AdEventThread::WaitIdle(std::chrono::milliseconds) {
  if (g_running == this) {
    log::Error("ad SDK: WaitIdle called from a listener event; it cannot wait for itself");
    return false;
  }
  const uint64_t target = posted_;
  while (finished_ < target && Live().count(this)) Run();
  return finished_ >= target;
}

bool AdEventThread::Pending() { return finished_ < posted_; }

// Runs the oldest task.
void AdEventThread::Run() {
  if (tasks_.empty() || g_running == this) return;
  std::function<void()> task = std::move(tasks_.front());
  tasks_.pop_front();
  AdEventThread* outer = g_running;
  g_running = this;
  RunAdEventTask(task);
  g_running = outer;
  ++finished_;
}

}  // namespace dg
