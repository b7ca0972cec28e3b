#pragma once
// Routines: C++20 coroutines that wait across frames in game time.
//
//   Routine Blink() {
//     co_await WaitSeconds{0.5f};   // game time, driven by the frame loop
//     co_await NextFrame{};
//     co_await WaitUntil{[&] { return done; }};   // checked once per frame
//   }
//   RoutineId id = StartRoutine(Blink());
//
// A routine belongs to the component that started it and stops (its frame destroyed) when
// that component's object becomes inactive or is destroyed.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace dg {

using RoutineId = uint64_t;

struct WaitSeconds {
  float seconds;
};
struct NextFrame {};
// Waits until the predicate is true (checked once per frame).
//
// GCC 12 destroys the temporaries of a co_await expression twice. WaitUntil therefore
// holds nothing itself: the predicate moves at once into a per-thread slot that the
// awaiting routine takes over. A predicate written inline in the co_await must not own
// anything that needs destroying (capture pointers, references or plain values); one that
// owns a shared_ptr or a string is named first, or built by a helper function:
//   auto ready = [p] { return p->done(); };  co_await WaitUntil{ready};
class WaitUntil {
 public:
  template <class F>
  WaitUntil(F&& predicate) {  // NOLINT(google-explicit-constructor): used as WaitUntil{…}
    Pending() = std::function<bool()>(std::forward<F>(predicate));
  }
  // The predicate of the WaitUntil just built on this thread (taken by the routine).
  static std::function<bool()>& Pending() {
    static thread_local std::function<bool()> pending;
    return pending;
  }
};

class Routine {
 public:
  enum class WaitKind { None, Seconds, Frame, Until };

  struct promise_type {
    WaitKind waitKind = WaitKind::None;
    double wakeAt = 0;            // game time, for Seconds
    uint64_t wakeFrame = 0;       // frame number, for Frame
    std::function<bool()> until;  // for Until
    std::exception_ptr error;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }

    std::suspend_always await_transform(WaitSeconds w);
    std::suspend_always await_transform(NextFrame);
    std::suspend_always await_transform(WaitUntil&& w);
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Reset();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  Handle Release() { return std::exchange(handle_, {}); }
  bool valid() const { return static_cast<bool>(handle_); }

 private:
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

}  // namespace dg
