#pragma once
// The real Ping: an ICMP echo through a datagram ("ping") socket, else a raw socket, else
// — where the system permits neither — a TCP connect to the host stands in and the log
// says so once. Each attempt runs on a worker thread of its own.
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/net/ping.h"

namespace dg {

enum class PingMethod {
  Auto,      // ICMP where permitted, else the TCP connect
  IcmpOnly,  // never the TCP connect
  TcpOnly,   // never ICMP (a network that drops ICMP)
};

struct PingSettings {
  PingMethod method = PingMethod::Auto;
  std::chrono::milliseconds attemptTimeout{10000};  // how long one attempt keeps trying
  std::chrono::milliseconds resendInterval{1000};   // a lost echo is sent again this often
  uint16_t tcpPort = 443;                           // the port the TCP connect tries
  std::string payload;                              // what each echo request carries, cut or zero-padded to 16 bytes
};

// Which ICMP socket the system lets this process open.
enum class IcmpAccess { Datagram, Raw, None };

class IcmpPing final : public Ping {
 public:
  explicit IcmpPing(PingSettings settings = {});
  // Stops every attempt still waiting (they end without a reply) and joins the workers.
  // A name lookup in progress is waited for.
  ~IcmpPing() override;
  IcmpPing(const IcmpPing&) = delete;
  IcmpPing& operator=(const IcmpPing&) = delete;

  std::shared_ptr<PingAttempt> Start(const std::string& host) override;

  // Which ICMP socket opens for IPv4 (ipv6 false) or IPv6 here.
  static IcmpAccess ProbeIcmp(bool ipv6 = false);

  struct Shared;

 private:
  struct Worker;
  void ReapFinished();  // caller holds workersMutex_

  std::shared_ptr<Shared> shared_;
  std::mutex workersMutex_;
  std::vector<std::unique_ptr<Worker>> workers_;
};

}  // namespace dg
