/*
 * Exercises the dispatcher that carries callbacks from other threads to the main thread. Execute
 * puts a callback in a queue, optionally with a delay in game time, and the frames run by Step or
 * Advance drain it. Worker threads in these tests only queue or subscribe, while the callbacks run
 * on the test's own thread, which is why plain vectors can collect results without a lock. The
 * later tests cover the pause event, whose subscribers are called when the world sends a pause or
 * resume.
 */
#include "core/main_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/log/log.h"
#include "support/game_test.h"

namespace dg {
namespace {

class MainThreadTest : public testing::GameTest {
 protected:
  MainThreadTest() : dispatcher(MainThread::Instance()) {}

  // Counts root objects by name, so a second dispatcher created by mistake is seen even if
  // Instance() keeps returning the first.
  int DispatcherObjects() {
    int n = 0;
    for (auto& r : world().roots())
      if (r->name() == "MainThread") ++n;
    return n;
  }

  MainThread* dispatcher;
  std::thread::id mainId = std::this_thread::get_id();
};

TEST_F(MainThreadTest, OneDispatcherKeptAcrossScenes) {
  ASSERT_NE(dispatcher, nullptr);
  EXPECT_EQ(MainThread::Instance(), dispatcher);
  EXPECT_EQ(MainThread::Existing(), dispatcher);
  EXPECT_EQ(DispatcherObjects(), 1);
  world().LoadScene(99);  // no such scene: every root that is not kept goes all the same
  EXPECT_EQ(MainThread::Instance(), dispatcher);
  EXPECT_EQ(DispatcherObjects(), 1);
}

TEST_F(MainThreadTest, CallbacksFromAnotherThreadRunInOrderInOneFrame) {
  std::vector<int> ran;
  std::vector<std::thread::id> threads;
  std::thread worker([&] {
    for (int i = 1; i <= 3; ++i)
      MainThread::Instance()->Execute([&ran, &threads, i] {
        ran.push_back(i);
        threads.push_back(std::this_thread::get_id());
      });
  });
  worker.join();
  EXPECT_TRUE(ran.empty());  // nothing runs before the next drain
  Step();
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
  for (auto id : threads) EXPECT_EQ(id, mainId);
  Step();
  EXPECT_EQ(ran.size(), 3u);  // each runs once
}

TEST_F(MainThreadTest, ThreeThreadsEachKeepTheirOrderWhileFramesRun) {
  constexpr int kPerThread = 200;
  std::vector<std::pair<int, int>> ran;  // (thread, sequence), only touched on the main thread
  std::atomic<int> finished{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < 3; ++t)
    workers.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i) MainThread::Instance()->Execute([&ran, t, i] { ran.emplace_back(t, i); });
      finished.fetch_add(1);
    });
  // Frames run while the threads append: drains and appends interleave.
  while (finished.load() < 3) Step();
  for (auto& w : workers) w.join();
  // A worker may queue its last callbacks after the final drain of the loop above, so one more
  // frame is needed once they have all been joined.
  Step();
  ASSERT_EQ(ran.size(), 3u * kPerThread);
  int next[3] = {0, 0, 0};
  // Only the order within a thread is fixed: (0,0), (1,0), (0,1) is fine, while (0,1) before (0,0)
  // is not. Setting next from i, instead of counting up, keeps one gap from failing every later
  // entry.
  for (auto [t, i] : ran) {
    EXPECT_EQ(i, next[t]) << "thread " << t << " out of order";
    next[t] = i + 1;
  }
  EXPECT_EQ(dispatcher->QueuedCount(), 0u);
}

TEST_F(MainThreadTest, ConcurrentFirstRequestsMakeOneDispatcher) {
  // Forget the dispatcher made by the fixture, as if none had been asked for yet.
  world().Destroy(&dispatcher->gameObject());
  ASSERT_EQ(MainThread::Existing(), nullptr);
  // The flag holds the workers back until all three exist, which makes their first requests likely
  // to collide.
  std::atomic<bool> go{false};
  MainThread* got[3] = {nullptr, nullptr, nullptr};
  std::vector<std::thread> workers;
  for (int t = 0; t < 3; ++t)
    workers.emplace_back([&, t] {
      while (!go.load()) std::this_thread::yield();
      got[t] = MainThread::Instance();
    });
  go.store(true);
  for (auto& w : workers) w.join();
  ASSERT_NE(got[0], nullptr);
  EXPECT_EQ(got[1], got[0]);
  EXPECT_EQ(got[2], got[0]);
  EXPECT_EQ(DispatcherObjects(), 1);
}

TEST_F(MainThreadTest, AFailingCallbackIsLoggedAndTheDrainGoesOn) {
  LogCapture log;
  std::vector<int> ran;
  dispatcher->Execute([&] { ran.push_back(1); });
  // The exception must be caught around each single callback; caught around the whole drain, it
  // would lose the third one.
  dispatcher->Execute([] { throw std::runtime_error("no reward for you"); });
  dispatcher->Execute([&] { ran.push_back(3); });
  Step();
  EXPECT_EQ(ran, (std::vector<int>{1, 3}));
  EXPECT_TRUE(log.Contains("no reward for you"));
}

TEST_F(MainThreadTest, ACallbackQueuedByACallbackRunsInTheSameDrain) {
  std::vector<std::string> ran;
  dispatcher->Execute([&] {
    ran.push_back("outer");
    MainThread::Instance()->Execute([&] { ran.push_back("inner"); });
  });
  dispatcher->Execute([&] { ran.push_back("second"); });
  Step();
  // The inner callback joins the end of the queue: after outer has run, the queue holds second and
  // then inner. Queuing from inside a drain must therefore not wait for that drain, or the thread
  // would block on itself.
  EXPECT_EQ(ran, (std::vector<std::string>{"outer", "second", "inner"}));
}

TEST_F(MainThreadTest, AnotherThreadAppendingDuringADrainWaitsForItsEnd) {
  std::mutex m;
  std::condition_variable cv;
  bool appended = false;
  bool innerRan = false;
  // Starts as true so that the false expected below can only come from the callback having run.
  bool appendedDuringDrain = true;
  std::thread worker;
  dispatcher->Execute([&] {
    worker = std::thread([&] {
      MainThread::Instance()->Execute([&] { innerRan = true; });
      std::lock_guard<std::mutex> g(m);
      appended = true;
      cv.notify_all();
    });
    std::unique_lock<std::mutex> lock(m);
    // The worker cannot append while this drain holds the queue: the wait runs out.
    appendedDuringDrain = cv.wait_for(lock, std::chrono::milliseconds(100), [&] { return appended; });
  });
  Step();
  // The join has to come after Step. Inside the callback it would hang, as the worker waits for
  // the drain to end and the drain would wait for the worker.
  worker.join();
  EXPECT_FALSE(appendedDuringDrain);
  EXPECT_FALSE(innerRan);  // appended after the drain: it runs in the next one
  Step();
  EXPECT_TRUE(innerRan);
}

TEST_F(MainThreadTest, DelayedCallbackRunsNoEarlierThanItsGameTime) {
  double ranAt = -1;
  double startedAt = world().time();
  dispatcher->Execute([&] { ranAt = world().time(); }, 8.0f);
  Advance(7.9);
  EXPECT_LT(ranAt, 0);
  Advance(0.2);
  ASSERT_GE(ranAt, 0);
  EXPECT_GE(ranAt - startedAt, 8.0 - 1e-6);
  // At 60 frames a second the callback may come up to two frames late, about 0.033 seconds. The
  // lower bound allows a tiny rounding error from adding up frame times.
  EXPECT_LE(ranAt - startedAt, 8.0 + 2.0 / 60.0);
}

TEST_F(MainThreadTest, DelayedCallbackFromAnotherThreadWaitsItsGameTimeToo) {
  double ranAt = -1;
  std::thread worker([&] { MainThread::Instance()->Execute([&] { ranAt = world().time(); }, 8.0f); });
  worker.join();
  // No frame has run since the worker queued its callback, so the game time read here is still the
  // time of the request.
  double askedAt = world().time();
  Advance(7.9);
  EXPECT_LT(ranAt, 0);
  Advance(0.3);
  ASSERT_GE(ranAt, 0);
  EXPECT_GE(ranAt - askedAt, 8.0);
}

TEST_F(MainThreadTest, PauseAndResumeReachSubscribers) {
  std::vector<bool> first, second;
  auto a = dispatcher->OnApplicationPauseEvent.Subscribe([&](bool p) { first.push_back(p); });
  auto b = dispatcher->OnApplicationPauseEvent.Subscribe([&](bool p) { second.push_back(p); });
  EXPECT_NE(a, b);
  world().SendApplicationPause(true);
  world().SendApplicationPause(false);
  EXPECT_EQ(first, (std::vector<bool>{true, false}));
  EXPECT_EQ(second, (std::vector<bool>{true, false}));
  EXPECT_TRUE(dispatcher->OnApplicationPauseEvent.Unsubscribe(a));
  EXPECT_FALSE(dispatcher->OnApplicationPauseEvent.Unsubscribe(a));
  world().SendApplicationPause(true);
  EXPECT_EQ(first.size(), 2u);
  EXPECT_EQ(second.size(), 3u);
}

TEST_F(MainThreadTest, PauseWithoutSubscribersDoesNothing) {
  EXPECT_FALSE(dispatcher->OnApplicationPauseEvent.HasSubscribers());
  world().SendApplicationPause(true);
}

TEST_F(MainThreadTest, SubscriptionFromManyThreadsLosesNone) {
  constexpr int kPerThread = 100;
  std::atomic<int> calls{0};
  std::vector<std::thread> workers;
  // The outer vector gets its full size before the threads start, and each thread touches only its
  // own inner one, so the ids need no lock.
  std::vector<std::vector<PauseEvent::SubscriptionId>> ids(3);
  for (int t = 0; t < 3; ++t)
    workers.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i)
        ids[t].push_back(dispatcher->OnApplicationPauseEvent.Subscribe([&](bool) { calls.fetch_add(1); }));
      // Every other one leaves again, racing with the other threads' subscriptions.
      for (int i = 0; i < kPerThread; i += 2)
        dispatcher->OnApplicationPauseEvent.Unsubscribe(ids[t][static_cast<size_t>(i)]);
    });
  for (auto& w : workers) w.join();
  world().SendApplicationPause(true);
  // Each thread adds 100 and removes the 50 with even positions, which leaves 3 * 100 / 2 = 150
  // subscribers, each called once.
  EXPECT_EQ(calls.load(), 3 * kPerThread / 2);
}

}  // namespace
}  // namespace dg
