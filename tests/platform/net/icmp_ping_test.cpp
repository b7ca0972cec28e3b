/*
 * Tests the ping against loopback only, by ICMP echo where the system permits it and by TCP
 * connect otherwise. Each attempt runs in the background: Start returns a handle, WaitFinished
 * waits for its end, and replyTimeMs stays at -1 unless a reply came. The TCP tests take their
 * port from a listener, which is left open for a reply or closed first to get none.
 */
#include "platform/net/icmp_ping.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/log/log.h"

namespace dg {
namespace {

using namespace std::chrono_literals;

// A TCP listener on 127.0.0.1 and an ephemeral port; connects complete in the kernel's
// backlog, nobody needs to accept them.
class LocalListener {
 public:
  LocalListener() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The address was zeroed, so the port is 0 and the kernel picks a free one, which getsockname
    // reads back.
    bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(fd_, 16);
    socklen_t length = sizeof address;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
  }
  ~LocalListener() { Close(); }
  void Close() {
    if (fd_ >= 0) close(fd_);
    // Marks the descriptor as gone, so the destructor doesn't close it a second time after an
    // explicit Close.
    fd_ = -1;
  }
  uint16_t port() const { return port_; }

 private:
  int fd_ = -1;
  uint16_t port_ = 0;
};

TEST(IcmpPing, EchoFromLoopbackReplies) {
  // Sending ICMP needs rights that many systems withhold, so a missing right skips the test and
  // doesn't fail it.
  if (IcmpPing::ProbeIcmp() == IcmpAccess::None) {
    GTEST_SKIP() << "this sandbox permits neither an ICMP datagram nor a raw socket";
  }
  PingSettings settings;
  settings.method = PingMethod::IcmpOnly;
  IcmpPing ping(settings);
  const auto attempt = ping.Start("127.0.0.1");
  EXPECT_EQ(attempt->replyTimeMs() >= 0, attempt->done());
  ASSERT_TRUE(attempt->WaitFinished(10s));
  EXPECT_TRUE(attempt->done());
  EXPECT_GE(attempt->replyTimeMs(), 0);
}

TEST(IcmpPing, TcpConnectStandsInAndSaysSoOnce) {
  LocalListener listener;
  LogCapture log;
  PingSettings settings;
  settings.method = PingMethod::TcpOnly;
  settings.tcpPort = listener.port();
  IcmpPing ping(settings);
  // Two attempts on one ping object, because the notice about TCP standing in must be logged on
  // first use and not repeated.
  for (int i = 0; i < 2; ++i) {
    const auto attempt = ping.Start("127.0.0.1");
    ASSERT_TRUE(attempt->WaitFinished(10s)) << "attempt " << i;
    EXPECT_GE(attempt->replyTimeMs(), 0);
  }
  EXPECT_EQ(log.Count("a TCP connect to port " + std::to_string(listener.port()) + " stands in"), 1);
}

TEST(IcmpPing, TcpConnectToAClosedPortNeverReplies) {
  LocalListener listener;
  const uint16_t port = listener.port();
  listener.Close();
  PingSettings settings;
  settings.method = PingMethod::TcpOnly;
  settings.tcpPort = port;
  // Short enough to give up quickly, yet three resend intervals long, so repeated tries are
  // covered too.
  settings.attemptTimeout = 300ms;
  settings.resendInterval = 100ms;
  IcmpPing ping(settings);
  const auto attempt = ping.Start("127.0.0.1");
  EXPECT_FALSE(attempt->WaitFinished(10s));
  // done() tells that a reply came, not that the attempt is over, so it stays false after giving
  // up.
  EXPECT_FALSE(attempt->done());
  EXPECT_EQ(attempt->replyTimeMs(), -1);
}

TEST(IcmpPing, GoingAwayEndsWaitingAttemptsWithoutAReply) {
  LocalListener listener;
  const uint16_t port = listener.port();
  listener.Close();
  std::shared_ptr<PingAttempt> attempt;
  {
    PingSettings settings;
    settings.method = PingMethod::TcpOnly;
    settings.tcpPort = port;
    settings.attemptTimeout = 60s;  // would wait a minute if nothing stopped it
    IcmpPing ping(settings);
    attempt = ping.Start("127.0.0.1");
  }
  // A wait of zero: leaving the block must already have ended the attempt, long before its 60
  // seconds.
  EXPECT_FALSE(attempt->WaitFinished(0ms));
  EXPECT_EQ(attempt->replyTimeMs(), -1);
}

}  // namespace
}  // namespace dg
