/*
 * Hands work from other threads to the main thread and relays pause and resume to subscribers.
 * Execute appends a callback to a locked queue and wakes the window loop, and Update drains that
 * queue. A delayed call first waits in a routine and then appends to the same queue, so its
 * callback also runs in a drain. Subscribers sit in a linked list that grows at its head; leaving
 * only clears a flag, and nodes are freed with the event.
 */
#include "core/main_thread.h"

#include "platform/host/host.h"

#include <exception>
#include <string>
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/log/log.h"

namespace dg {

// ---------------------------------------------------------------- pause event

PauseEvent::~PauseEvent() {
  Node* n = head_.load(std::memory_order_acquire);
  while (n) {
    Node* next = n->next;
    delete n;
    n = next;
  }
}

PauseEvent::SubscriptionId PauseEvent::Subscribe(Handler handler) {
  auto* node = new Node;
  node->id = nextId_.fetch_add(1, std::memory_order_relaxed);
  node->handler = std::move(handler);
  node->next = head_.load(std::memory_order_relaxed);
  // A failed exchange writes the current head into node->next, so the retry links to the newest
  // node. Release order makes the id and handler visible to readers that load the head with
  // acquire.
  while (!head_.compare_exchange_weak(node->next, node, std::memory_order_release, std::memory_order_relaxed)) {}
  return node->id;
}

bool PauseEvent::Unsubscribe(SubscriptionId id) {
  for (Node* n = head_.load(std::memory_order_acquire); n; n = n->next)
    if (n->id == id) {
      bool expected = true;
      // The node stays linked for readers still walking the list. Of two threads leaving with the
      // same id, the exchange gives true to just one.
      return n->live.compare_exchange_strong(expected, false, std::memory_order_acq_rel);
    }
  return false;
}

void PauseEvent::Raise(bool paused) const {
  std::vector<const Node*> live;
  for (const Node* n = head_.load(std::memory_order_acquire); n; n = n->next)
    if (n->live.load(std::memory_order_acquire)) live.push_back(n);
  // The list is newest first: after subscribing A, B, C it reads C, B, A, so walking the copy
  // backwards calls A first. A handler subscribed during the raise is not in the copy and waits
  // for the next one.
  for (auto it = live.rbegin(); it != live.rend(); ++it) {
    if (!(*it)->live.load(std::memory_order_acquire)) continue;  // left meanwhile
    (*it)->handler(paused);
  }
}

bool PauseEvent::HasSubscribers() const {
  for (const Node* n = head_.load(std::memory_order_acquire); n; n = n->next)
    if (n->live.load(std::memory_order_acquire)) return true;
  return false;
}

// ---------------------------------------------------------------- dispatcher

std::mutex MainThread::Locker_;
std::atomic<MainThread*> MainThread::Instance_{nullptr};

MainThread* MainThread::Instance() {
  if (MainThread* existing = Instance_.load(std::memory_order_acquire)) return existing;
  std::lock_guard<std::mutex> guard(Locker_);
  // Another thread may have created the dispatcher while this one waited for the lock.
  if (MainThread* existing = Instance_.load(std::memory_order_acquire)) return existing;
  if (!World::HasCurrent()) {
    log::Error("MainThread: no World exists; create the World before asking for the dispatcher");
    return nullptr;
  }
  World& world = World::Current();
  GameObject* object = world.CreateObject("MainThread");
  auto* dispatcher = object->AddComponent<MainThread>();
  world.DontDestroyOnLoad(object);
  Instance_.store(dispatcher, std::memory_order_release);
  return dispatcher;
}

void MainThread::Awake() { mainThread_ = std::this_thread::get_id(); }

void MainThread::Execute(std::function<void()> callback) {
  if (!callback) return;
  {
    std::lock_guard<std::recursive_mutex> guard(queueLock_);
    Queue_.push_back(std::move(callback));
  }
  // Work from another thread must not wait for the idle window loop's next event.
  if (host().wakeMainLoop) host().wakeMainLoop();
}

void MainThread::Execute(std::function<void()> callback, float seconds) {
  if (!callback) return;
  if (OnMainThread()) {
    StartDelayed(std::move(callback), seconds);
    return;
  }
  // Routines belong to the main thread's frame loop: start this one from the next drain.
  Execute([this, callback = std::move(callback), seconds]() mutable { StartDelayed(std::move(callback), seconds); });
}

void MainThread::StartDelayed(std::function<void()> callback, float seconds) {
  StartRoutine(AppendAfter(std::move(callback), seconds));
}

Routine MainThread::AppendAfter(std::function<void()> callback, float seconds) {
  co_await WaitSeconds{seconds};
  // Queued rather than called here, so it runs behind work already waiting and the drain catches
  // what it throws.
  Execute(std::move(callback));
}

size_t MainThread::QueuedCount() {
  std::lock_guard<std::recursive_mutex> guard(queueLock_);
  return Queue_.size();
}

void MainThread::Update() {
  std::lock_guard<std::recursive_mutex> guard(queueLock_);
  // The length is read again after every callback: one queued by a callback runs now too.
  while (!Queue_.empty()) {
    // Moved out and popped before the call, so a callback may append freely and one that throws is
    // not run again.
    std::function<void()> callback = std::move(Queue_.front());
    Queue_.pop_front();
    try {
      callback();
    } catch (const std::exception& e) {
      log::Error(std::string("MainThread: a queued callback failed: ") + e.what());
    } catch (...) {
      log::Error("MainThread: a queued callback failed with an unknown error");
    }
  }
}

void MainThread::OnApplicationPause(bool paused) { OnApplicationPauseEvent.Raise(paused); }

void MainThread::OnDestroy() {
  std::lock_guard<std::mutex> guard(Locker_);
  MainThread* self = this;
  // Clears the pointer only while it still names this dispatcher.
  Instance_.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
}

}  // namespace dg
