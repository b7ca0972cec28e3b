#pragma once
// MainThread: the dispatcher through which other threads (the ad SDK's listeners, the
// blocking halves of HTTP and ping) hand work to the main thread, at once or after a
// delay in game time; it also relays the application's pause and resume.
//
//   MainThread::Instance()->Execute([] { PayReward(); });        // any thread
//   MainThread::Instance()->Execute([] { LoadAds(); }, 8.0f);    // 8 s of game time later
//
// The queue is drained once per frame on the main thread under one re-entrant lock that
// is also taken for every append: callbacks run in the order they were added, a callback
// may queue another (it runs in the same drain), and a failing callback is logged without
// stopping the drain. Another thread that appends during a drain waits until it ends.
//
// Instance() creates a scene object the first time. Scene objects belong to the main
// thread, so the program asks for the dispatcher once on the main thread at start-up
// (the start-up scene and GameManager do); other threads then only find it.
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/engine/component.h"
#include "platform/engine/routine.h"

namespace dg {

// An event carrying a bool whose subscribe and unsubscribe are lock-free (compare-and-
// swap on a list of subscribers); raised on the main thread.
class PauseEvent {
 public:
  using Handler = std::function<void(bool)>;
  using SubscriptionId = uint64_t;

  PauseEvent() = default;
  ~PauseEvent();
  PauseEvent(const PauseEvent&) = delete;
  PauseEvent& operator=(const PauseEvent&) = delete;

  // Any thread. Returns the id to unsubscribe with (never 0).
  SubscriptionId Subscribe(Handler handler);
  // Any thread. False when the id is unknown or already unsubscribed.
  bool Unsubscribe(SubscriptionId id);
  // Main thread: calls every live subscriber, in subscription order.
  void Raise(bool paused) const;
  bool HasSubscribers() const;

 private:
  struct Node {
    SubscriptionId id;
    Handler handler;
    std::atomic<bool> live{true};
    Node* next = nullptr;
  };
  // Nodes are pushed at the head and only freed with the event, so a reader never meets
  // a freed node.
  std::atomic<Node*> head_{nullptr};
  std::atomic<SubscriptionId> nextId_{1};
};

class MainThread final : public Component {
 public:
  // The dispatcher; created (on an object "MainThread" kept across scene loads) on the
  // first request. Safe from any thread: creation happens once, under Locker_.
  static MainThread* Instance();
  // The dispatcher if it exists; never creates it.
  static MainThread* Existing() { return Instance_.load(std::memory_order_acquire); }

  // Any thread: appends `callback`; it runs on the main thread in the next drain.
  void Execute(std::function<void()> callback);
  // Any thread: waits `seconds` of game time in a routine on the dispatcher, then appends
  // `callback`. Asked from another thread, the routine starts at the next drain (the wait
  // is counted from there, at most a frame later).
  void Execute(std::function<void()> callback, float seconds);

  // Told true when the application is paused and false when it resumes.
  PauseEvent OnApplicationPauseEvent;

  // Work waiting for the next drain (for tests and diagnostics).
  size_t QueuedCount();

  // Drains early in the frame, so work handed over by other threads is seen by this
  // frame's updates.
  int ExecutionOrder() const override { return -1000; }
  void Awake() override;
  // The drain.
  void Update() override;
  void OnApplicationPause(bool paused) override;
  void OnDestroy() override;

 private:
  Routine AppendAfter(std::function<void()> callback, float seconds);
  void StartDelayed(std::function<void()> callback, float seconds);
  bool OnMainThread() const { return std::this_thread::get_id() == mainThread_; }

  static std::mutex Locker_;
  static std::atomic<MainThread*> Instance_;

  std::recursive_mutex queueLock_;
  std::deque<std::function<void()>> Queue_;
  std::thread::id mainThread_ = std::this_thread::get_id();
};

}  // namespace dg
