/*
 * Each attempt measures how long a host takes to answer, on a thread of its own: Start spawns it,
 * Run resolves the name and picks EchoLoop or ConnectLoop, and the time reaches the caller through
 * the attempt's Finish. The settings, the stop pipe and the counters sit in one Shared block that
 * the threads keep alive by shared_ptr. The loops wait only through Shared::Wait, which polls the
 * stop pipe beside the socket. The destructor writes one byte there that nobody reads, so the pipe
 * stays readable and ends the wait of every worker. Threads that have ended are joined at the next
 * Start or in the destructor.
 */
#include "platform/net/icmp_ping.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <optional>
#include <random>
#include <thread>

#include "platform/log/log.h"

namespace dg {
namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr uint8_t kEchoRequestV4 = 8;
constexpr uint8_t kEchoReplyV4 = 0;
constexpr uint8_t kEchoRequestV6 = 128;
constexpr uint8_t kEchoReplyV6 = 129;
// Type, code, checksum, identifier and sequence number; EchoLoop fills them by index and the
// payload starts right after.
constexpr size_t kHeaderBytes = 8;
constexpr size_t kPayloadBytes = 16;

class SystemPingAttempt final : public PingAttempt {
 public:
  bool done() const override { return replyMs_.load(std::memory_order_acquire) >= 0; }
  int replyTimeMs() const override { return replyMs_.load(std::memory_order_acquire); }
  bool WaitFinished(std::chrono::milliseconds limit) const override {
    std::unique_lock lock(mutex_);
    // Waits on finished_ and not on done(), because an attempt that gave up never becomes done and
    // would hold the caller for the whole limit.
    finishedChanged_.wait_for(lock, limit, [this] { return finished_; });
    return done();
  }
  // Ends the attempt: with a reply after `ms` (>= 0) or without one (-1).
  void Finish(int ms) {
    {
      std::lock_guard lock(mutex_);
      // The time is stored before finished_ is set, both under the mutex, so a woken waiter sees
      // the two together. Without a reply the -1 stays in place.
      if (ms >= 0) replyMs_.store(ms, std::memory_order_release);
      finished_ = true;
    }
    finishedChanged_.notify_all();
  }

 private:
  std::atomic<int> replyMs_{-1};
  mutable std::mutex mutex_;
  mutable std::condition_variable finishedChanged_;
  bool finished_ = false;
};

struct Address {
  sockaddr_storage storage{};
  socklen_t length = 0;
  int family = AF_UNSPEC;
};

// Resolves `host`, preferring IPv4 (the ICMP path most networks let through).
std::optional<Address> Resolve(const std::string& host) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  // Only the address matters here; naming one socket type keeps getaddrinfo from listing each
  // address once per type.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* results = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &results) != 0 || results == nullptr) {
    return std::nullopt;
  }
  const addrinfo* chosen = nullptr;
  for (const addrinfo* it = results; it != nullptr; it = it->ai_next) {
    if (it->ai_family == AF_INET) {
      chosen = it;
      break;
    }
    // The first IPv6 address is only held in reserve while the scan goes on: for v6 A, v6 B, v4 C
    // the choice is C, and without C it is A.
    if (it->ai_family == AF_INET6 && chosen == nullptr) chosen = it;
  }
  std::optional<Address> address;
  if (chosen != nullptr && chosen->ai_addrlen <= sizeof(sockaddr_storage)) {
    address.emplace();
    std::memcpy(&address->storage, chosen->ai_addr, chosen->ai_addrlen);
    address->length = chosen->ai_addrlen;
    address->family = chosen->ai_family;
  }
  freeaddrinfo(results);
  return address;
}

// Resolve yields only the two IP families, so whatever is not AF_INET is treated as IPv6.
void SetPort(Address& address, uint16_t port) {
  if (address.family == AF_INET) {
    reinterpret_cast<sockaddr_in*>(&address.storage)->sin_port = htons(port);
  } else {
    reinterpret_cast<sockaddr_in6*>(&address.storage)->sin6_port = htons(port);
  }
}

int IcmpProtocol(int family) {
  return family == AF_INET ? static_cast<int>(IPPROTO_ICMP) : static_cast<int>(IPPROTO_ICMPV6);
}

int OpenIcmpSocket(int family, IcmpAccess kind) {
  const int type = kind == IcmpAccess::Datagram ? SOCK_DGRAM : SOCK_RAW;
  // Non-blocking, so that EchoLoop can read until the queue is empty and then go back to polling.
  return socket(family, type | SOCK_NONBLOCK | SOCK_CLOEXEC, IcmpProtocol(family));
}

// Adds the data as big-endian 16-bit words, folds the carries back in and inverts the sum. The
// checksum field must be zero when this runs. The bytes 08 00 00 00 00 01 00 02 add up to 0x0803,
// which gives 0xF7FC.
uint16_t InternetChecksum(const uint8_t* data, size_t length) {
  uint32_t sum = 0;
  for (size_t i = 0; i + 1 < length; i += 2) sum += static_cast<uint32_t>(data[i] << 8 | data[i + 1]);
  if (length % 2 != 0) sum += static_cast<uint32_t>(data[length - 1] << 8);
  while (sum >> 16) sum = (sum & 0xffff) + (sum >> 16);
  return static_cast<uint16_t>(~sum);
}

int MillisSince(SteadyClock::time_point start) {
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - start).count();
  return elapsed < 0 ? 0 : static_cast<int>(elapsed);
}

int MillisUntil(SteadyClock::time_point when) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(when - SteadyClock::now()).count();
  // The added millisecond makes up for the truncation: with 0.4 ms left the count is 0, and a poll
  // of 0 ms would spin until the time came.
  return left < 0 ? 0 : static_cast<int>(left) + 1;
}

}  // namespace

// The settings and the pipe are written in the constructor, before any worker exists, so the
// workers read them without a lock. What workers change is atomic.
struct IcmpPing::Shared {
  PingSettings settings;
  int stopPipe[2] = {-1, -1};
  std::atomic<bool> fallbackLogged{false};
  std::atomic<uint32_t> nextIdentifier{0};

  // Waits up to `ms` for `fd` to have `events` or for the stop signal. Returns the revents
  // of fd (0 on time-out); -1 when stopping.
  int Wait(int fd, short events, int ms) const {
    pollfd fds[2] = {{stopPipe[0], POLLIN, 0}, {fd, events, 0}};
    // Without a socket (fd below 0) only the stop pipe is polled, which makes this a sleep that
    // stopping can cut short.
    const nfds_t count = fd >= 0 ? 2 : 1;
    int rc;
    do {
      rc = poll(fds, count, ms);
    } while (rc < 0 && errno == EINTR);
    // Stopping wins over a ready socket, and a failed poll counts as stopping too.
    if (rc < 0 || (fds[0].revents & POLLIN) != 0) return -1;
    return fd >= 0 ? fds[1].revents : 0;
  }

  void LogFallbackOnce(std::string_view reason) {
    // The exchange lets exactly one caller see false, even when several workers fall back at the
    // same moment.
    if (fallbackLogged.exchange(true)) return;
    log::Warning("ping: no ICMP echo (" + std::string(reason) + "); a TCP connect to port " +
                 std::to_string(settings.tcpPort) + " stands in");
  }

  // Sends echoes every resend interval until one is answered; the reply time, or -1.
  int EchoLoop(int fd, IcmpAccess kind, const Address& address) {
    const bool v4 = address.family == AF_INET;
    // The counter gives the attempts of one IcmpPing different identifiers until 16 bits wrap
    // around, so raw sockets open at the same time can tell their replies apart.
    const uint16_t identifier =
        static_cast<uint16_t>((static_cast<uint32_t>(getpid()) * 2654435761u + nextIdentifier++) & 0xffff);
    const auto deadline = SteadyClock::now() + settings.attemptTimeout;
    std::vector<SteadyClock::time_point> sentAt;  // by sequence number
    auto nextSend = SteadyClock::now();
    for (;;) {
      const auto now = SteadyClock::now();
      if (now >= deadline) return -1;
      // nextSend starts at the present, so the first echo leaves at once. The cap keeps every
      // sequence number a distinct 16-bit index into sentAt.
      if (now >= nextSend && sentAt.size() < 0xffff) {
        uint8_t packet[kHeaderBytes + kPayloadBytes] = {};
        const uint16_t sequence = static_cast<uint16_t>(sentAt.size());
        packet[0] = v4 ? kEchoRequestV4 : kEchoRequestV6;
        packet[4] = static_cast<uint8_t>(identifier >> 8);
        packet[5] = static_cast<uint8_t>(identifier & 0xff);
        packet[6] = static_cast<uint8_t>(sequence >> 8);
        packet[7] = static_cast<uint8_t>(sequence & 0xff);
        std::memcpy(packet + kHeaderBytes, settings.payload.data(), std::min(settings.payload.size(), kPayloadBytes));
        if (v4) {  // the kernel fills in ICMPv6 checksums itself
          const uint16_t sum = InternetChecksum(packet, sizeof packet);
          packet[2] = static_cast<uint8_t>(sum >> 8);
          packet[3] = static_cast<uint8_t>(sum & 0xff);
        }
        sentAt.push_back(now);
        // The result is not looked at: an echo that could not be sent counts as lost, and another
        // follows after the resend interval.
        sendto(fd, packet, sizeof packet, 0, reinterpret_cast<const sockaddr*>(&address.storage), address.length);
        nextSend = now + settings.resendInterval;
      }
      // Sleeps until the next send or the deadline, whichever is nearer. With the defaults of 1000
      // ms and 10000 ms that makes about ten echoes.
      const int revents = Wait(fd, POLLIN, MillisUntil(std::min(deadline, nextSend)));
      if (revents < 0) return -1;
      if ((revents & POLLIN) == 0) continue;
      uint8_t buffer[1500];
      ssize_t got;
      while ((got = recv(fd, buffer, sizeof buffer, 0)) > 0) {
        size_t offset = 0;
        // A raw IPv4 socket delivers the IP header as well. Its low four bits give the header
        // length in 32-bit words: a first byte of 0x45 means 5 * 4 = 20 bytes to skip.
        if (v4 && kind == IcmpAccess::Raw) offset = static_cast<size_t>(buffer[0] & 0x0f) * 4;
        if (static_cast<size_t>(got) < offset + kHeaderBytes) continue;
        const uint8_t* icmp = buffer + offset;
        if (icmp[0] != (v4 ? kEchoReplyV4 : kEchoReplyV6)) continue;
        // A datagram socket only sees its own replies (the kernel owns the identifier);
        // a raw socket sees everyone's.
        const uint16_t replyIdentifier = static_cast<uint16_t>(icmp[4] << 8 | icmp[5]);
        if (kind == IcmpAccess::Raw && replyIdentifier != identifier) continue;
        const uint16_t sequence = static_cast<uint16_t>(icmp[6] << 8 | icmp[7]);
        // A number not sent yet cannot be an answer to this attempt, and it would index past the
        // end of sentAt.
        if (sequence >= sentAt.size()) continue;
        // Counted from the echo that was answered, not from the first one: with sends at 0 and
        // 1000 ms, a reply to the second at 1030 ms gives 30.
        return MillisSince(sentAt[sequence]);
      }
    }
  }

  // Connects to the TCP port every resend interval until one connect succeeds; the time
  // the successful connect took, or -1.
  int ConnectLoop(Address address) const {
    SetPort(address, settings.tcpPort);
    const auto deadline = SteadyClock::now() + settings.attemptTimeout;
    while (SteadyClock::now() < deadline) {
      const auto start = SteadyClock::now();
      const int fd = socket(address.family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
      if (fd < 0) return -1;
      int result = -1;
      bool stopping = false;
      if (connect(fd, reinterpret_cast<const sockaddr*>(&address.storage), address.length) == 0) {
        result = MillisSince(start);
      } else if (errno == EINPROGRESS) {
        // A connect under way may use all the time left; the resend interval only spaces out
        // connects that failed.
        const int revents = Wait(fd, POLLOUT, MillisUntil(deadline));
        if (revents < 0) {
          stopping = true;
        } else if (revents != 0) {
          int error = 0;
          socklen_t length = sizeof error;
          // A socket turns writable after a failed connect as well, so only an error of 0 counts
          // as a reply.
          if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0) {
            result = MillisSince(start);
          }
        }
      }
      close(fd);
      if (result >= 0 || stopping) return result;
      // Refused or unreachable: try again after the interval, if time is left.
      const auto next = std::min(deadline, start + settings.resendInterval);
      // The interval runs from the start of the last connect: refused after 30 ms with an interval
      // of 1000, the next one starts about 970 ms later.
      if (Wait(-1, 0, MillisUntil(next)) < 0) return -1;
    }
    return -1;
  }

  // Each way out calls Finish once; an attempt left without it would keep WaitFinished waiting to
  // its limit.
  void Run(const std::string& host, SystemPingAttempt& attempt) {
    const std::optional<Address> address = Resolve(host);
    if (!address) {
      log::Warning("ping: could not resolve host " + host);
      attempt.Finish(-1);
      return;
    }
    if (settings.method != PingMethod::TcpOnly) {
      for (IcmpAccess kind : {IcmpAccess::Datagram, IcmpAccess::Raw}) {
        const int fd = OpenIcmpSocket(address->family, kind);
        // Only a socket that cannot be opened leads to the next kind. Once one opens, its result
        // is final: a host that leaves the echoes unanswered is not tried over TCP.
        if (fd < 0) continue;
        const int ms = EchoLoop(fd, kind, *address);
        close(fd);
        attempt.Finish(ms);
        return;
      }
      if (settings.method == PingMethod::IcmpOnly) {
        log::Warning("ping: this system permits no ICMP socket; " + host + " cannot be pinged");
        attempt.Finish(-1);
        return;
      }
      LogFallbackOnce("not permitted here");
    } else {
      LogFallbackOnce("turned off in the settings");
    }
    attempt.Finish(ConnectLoop(*address));
  }
};

// The flag is shared with the thread, which sets it as its last step, so ReapFinished can join
// without a long wait.
struct IcmpPing::Worker {
  std::thread thread;
  std::shared_ptr<std::atomic<bool>> finished = std::make_shared<std::atomic<bool>>(false);
};

IcmpPing::IcmpPing(PingSettings settings) : shared_(std::make_shared<Shared>()) {
  shared_->settings = settings;
  if (pipe2(shared_->stopPipe, O_CLOEXEC) != 0) {
    log::Error(std::string("ping: could not create the stop pipe: ") + std::strerror(errno));
  }
}

IcmpPing::~IcmpPing() {
  // The order matters: signal, join, then close. Closing the pipe while a worker still polls it
  // would leave that worker with a dead or reused descriptor.
  if (shared_->stopPipe[1] >= 0) {
    const char stop = 1;
    [[maybe_unused]] const ssize_t written = write(shared_->stopPipe[1], &stop, 1);
  }
  {
    std::lock_guard lock(workersMutex_);
    for (auto& worker : workers_) {
      if (worker->thread.joinable()) worker->thread.join();
    }
    workers_.clear();
  }
  for (int fd : shared_->stopPipe) {
    if (fd >= 0) close(fd);
  }
}

std::shared_ptr<PingAttempt> IcmpPing::Start(const std::string& host) {
  auto attempt = std::make_shared<SystemPingAttempt>();
  // Without the pipe a worker could not be told to stop, so the attempt ends here with no reply.
  if (shared_->stopPipe[0] < 0) {
    attempt->Finish(-1);
    return attempt;
  }
  std::lock_guard lock(workersMutex_);
  ReapFinished();
  auto worker = std::make_unique<Worker>();
  // The thread holds its own copy of the host and a share of the attempt, so the caller may drop
  // both at once.
  worker->thread = std::thread([shared = shared_, host, attempt, finished = worker->finished] {
    shared->Run(host, *attempt);
    finished->store(true);
  });
  workers_.push_back(std::move(worker));
  return attempt;
}

void IcmpPing::ReapFinished() {
  for (auto it = workers_.begin(); it != workers_.end();) {
    if ((*it)->finished->load()) {
      (*it)->thread.join();
      it = workers_.erase(it);
    } else {
      ++it;
    }
  }
}

// Tries the kinds in the same order as Run, so the answer is the socket an attempt would use.
// Nothing is sent, so a network that drops ICMP does not show here.
IcmpAccess IcmpPing::ProbeIcmp(bool ipv6) {
  const int family = ipv6 ? AF_INET6 : AF_INET;
  for (IcmpAccess kind : {IcmpAccess::Datagram, IcmpAccess::Raw}) {
    const int fd = OpenIcmpSocket(family, kind);
    if (fd >= 0) {
      close(fd);
      return kind;
    }
  }
  return IcmpAccess::None;
}

}  // namespace dg
