#pragma once
// What the account server counts for its operator, read as GET /metrics in the Prometheus
// text format: requests by route and outcome code with their latency, connections open and
// refused by cause, store threads busy, the database's round-trip time, the store's pool
// and its prune runs. Kept in prometheus-cpp's registry (Debian's prometheus-cpp-dev);
// every call is safe from any thread.
#include <memory>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "account_store.h"

namespace prometheus {
class Counter;
class Gauge;
class Histogram;
class Registry;
template <typename T>
class Family;
}  // namespace prometheus

namespace dg::accountd {

// Why a connection was closed before it was served.
enum class RefusedBecause {
  PerAddressLimit,  // its client holds max_connections_per_address already
  ProxyHeader,      // it came from a trusted balancer without a readable PROXY header
  AcceptFailed,     // the system could not hand it over (out of descriptors, most likely)
};

class FrontMetrics {
 public:
  FrontMetrics();
  ~FrontMetrics();
  FrontMetrics(const FrontMetrics&) = delete;
  FrontMetrics& operator=(const FrontMetrics&) = delete;

  // One answered request: its route ("login", "healthz", …, "other"), its outcome (the
  // envelope's code on the game's routes, the HTTP status elsewhere) and the time from its
  // first byte until its answer was ready to be written.
  void CountRequest(std::string_view route, int outcome, double seconds);
  void ConnectionOpened();
  void ConnectionClosed();
  void ConnectionRefused(RefusedBecause cause);
  void StoreThreadBusy();
  void StoreThreadIdle();
  void DatabaseRoundTrip(double seconds);

  // The text of GET /metrics, with the store's pool and prune runs as they are now.
  std::string Text(const AccountStore::PoolCounts& pool, int64_t pruneRuns) const;

 private:
  // The series of one route and outcome, found once: the registry's own lookup builds a
  // new series (for a histogram, its every bucket) on each call before it finds the one it has.
  struct Series {
    prometheus::Counter* count;
    prometheus::Histogram* latency;
  };
  Series SeriesOf(std::string_view route, int outcome);

  std::shared_ptr<prometheus::Registry> registry_;
  prometheus::Family<prometheus::Counter>& requests_;
  prometheus::Family<prometheus::Histogram>& latency_;
  prometheus::Gauge& open_;
  prometheus::Family<prometheus::Counter>& refused_;
  prometheus::Gauge& storeBusy_;
  prometheus::Histogram& roundTrip_;
  std::shared_mutex seriesMutex_;
  std::unordered_map<std::string, Series> series_;  // by "route outcome"
};

}  // namespace dg::accountd
