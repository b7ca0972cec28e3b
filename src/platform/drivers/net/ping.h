#pragma once
// Reachability probes: one attempt per Start, answered (or not) off the caller's thread.
// The program's is an HTTPS request (https_probe.h); tests script their own (fake_ping.h).
#include <chrono>
#include <memory>
#include <string>

namespace dg {

class PingAttempt {
 public:
  virtual ~PingAttempt() = default;
  // True once the host replied. An attempt that gets no reply never becomes done: the
  // caller gives up on its own clock. Safe to poll from any thread.
  virtual bool done() const = 0;
  // Round-trip time of the reply in milliseconds; -1 until a reply came.
  virtual int replyTimeMs() const = 0;
  // Blocks until the attempt stopped trying (a reply, or it gave up) or `limit` passed;
  // returns done(). For tests and tools: the game polls done() across frames instead.
  virtual bool WaitFinished(std::chrono::milliseconds limit) const = 0;
};

class Ping {
 public:
  virtual ~Ping() = default;
  // Starts an attempt to reach `host` (a name or a numeric address; empty: the
  // implementation's own target) and returns at once; name resolution and the wait happen
  // off the caller's thread.
  virtual std::shared_ptr<PingAttempt> Start(const std::string& host) = 0;
};

}  // namespace dg
