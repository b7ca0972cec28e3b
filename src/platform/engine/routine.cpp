/*
 * Records in the promise what a routine waits for as it suspends; waitKind tells which of wakeAt,
 * wakeFrame and until applies.
 */
#include "platform/engine/routine.h"

#include "platform/engine/world.h"

namespace dg {

std::suspend_always Routine::promise_type::await_transform(WaitSeconds w) {
  waitKind = WaitKind::Seconds;
  wakeAt = World::Current().time() + static_cast<double>(w.seconds);
  return {};
}

std::suspend_always Routine::promise_type::await_transform(NextFrame) {
  waitKind = WaitKind::Frame;
  wakeFrame = World::Current().frameCount() + 1;
  return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitUntil&&) {
  waitKind = WaitKind::Until;
  until = std::move(WaitUntil::Pending());
  // Emptied explicitly, since a moved-from std::function is left in an unspecified state.
  WaitUntil::Pending() = nullptr;
  return {};
}

}  // namespace dg
