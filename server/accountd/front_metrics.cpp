/*
 * Gathers the server's counts and timings in a Prometheus registry and writes them out as text for
 * a scrape. The recording calls update series as events happen; CountRequest first finds its pair
 * of series through series_, a cache by route and outcome that seriesMutex_ guards. Text takes a
 * snapshot of the registry and appends the pool and prune figures, which are not kept here but
 * handed in by the caller at each call.
 */
#include "front_metrics.h"

#include <prometheus/counter.h>
#include <prometheus/family.h>
#include <prometheus/gauge.h>
#include <prometheus/histogram.h>
#include <prometheus/registry.h>
#include <prometheus/text_serializer.h>

#include <algorithm>
#include <vector>

namespace dg::accountd {
namespace {

// From half a millisecond (a login on a warm pool) to the five-second request deadline.
const prometheus::Histogram::BucketBoundaries& LatencyBuckets() {
  // Upper bounds in seconds, which must stay in ascending order. A value counts in the first
  // bucket whose bound is not below it: 0.003 goes to 0.005, and 7 goes to the +Inf bucket that
  // the library adds.
  static const prometheus::Histogram::BucketBoundaries buckets = {0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05,
                                                                  0.1,    0.25,  0.5,    1,     2.5,  5};
  return buckets;
}

// The switch has no default, so a compiler can warn when a new cause lacks a name. A new cause
// must also join the list in the constructor to be shown from the start.
const char* CauseName(RefusedBecause cause) {
  switch (cause) {
    case RefusedBecause::PerAddressLimit: return "per_address_limit";
    case RefusedBecause::ProxyHeader: return "proxy_header";
    case RefusedBecause::AcceptFailed: return "accept_failed";
  }
  return "other";
}

// Families made this way bypass the registry, so nothing checks their names against the registered
// ones: they must differ from those.
prometheus::MetricFamily Family(const char* name, const char* help, prometheus::MetricType type) {
  prometheus::MetricFamily family;
  family.name = name;
  family.help = help;
  family.type = type;
  return family;
}

prometheus::ClientMetric Gauge(double value, std::vector<prometheus::ClientMetric::Label> labels = {}) {
  prometheus::ClientMetric metric;
  metric.label = std::move(labels);
  metric.gauge.value = value;
  return metric;
}

}  // namespace

// The other members register with registry_, so the class must declare it before them:
// initialization follows the order of declaration, not of this list. Add({}) makes the one series
// without labels at once, so the open and busy gauges read 0 before the first event, while
// requests_ and latency_ have no series until a request is counted.
FrontMetrics::FrontMetrics()
    : registry_(std::make_shared<prometheus::Registry>()),
      requests_(prometheus::BuildCounter()
                    .Name("accountd_requests_total")
                    .Help("Requests answered, by route and outcome (the envelope's code on the game's routes, "
                          "the HTTP status elsewhere)")
                    .Register(*registry_)),
      latency_(prometheus::BuildHistogram()
                   .Name("accountd_request_duration_seconds")
                   .Help("From a request's first byte until its answer is ready to be written, by route")
                   .Register(*registry_)),
      open_(prometheus::BuildGauge()
                .Name("accountd_connections_open")
                .Help("Client connections open now")
                .Register(*registry_)
                .Add({})),
      refused_(prometheus::BuildCounter()
                   .Name("accountd_connections_refused_total")
                   .Help("Connections closed before they were served, by cause")
                   .Register(*registry_)),
      storeBusy_(prometheus::BuildGauge()
                     .Name("accountd_store_threads_busy")
                     .Help("Store threads running a request against the database now")
                     .Register(*registry_)
                     .Add({})),
      roundTrip_(prometheus::BuildHistogram()
                     .Name("accountd_database_round_trip_seconds")
                     .Help("The readiness check's round trip to the database")
                     .Register(*registry_)
                     .Add({}, LatencyBuckets())) {
  // Every cause is listed from the start, so a rate over it is defined before the first refusal.
  for (const RefusedBecause cause :
       {RefusedBecause::PerAddressLimit, RefusedBecause::ProxyHeader, RefusedBecause::AcceptFailed}) {
    // Add gives back the existing counter when the labels are the same, so ConnectionRefused later
    // increments this one.
    refused_.Add({{"cause", CauseName(cause)}});
  }
}

FrontMetrics::~FrontMetrics() = default;

// A known pair needs only the shared lock. On a miss the lock is released while the series are
// made, so two threads may both get here for one key; Add gives both the same metrics, and emplace
// keeps the first entry. The latency series leaves out the outcome: keys "/login 200" and "/login
// 500" have separate counters but share one histogram. The pointers stay good because the families
// own the metrics and none is removed here.
FrontMetrics::Series FrontMetrics::SeriesOf(std::string_view route, int outcome) {
  const std::string code = std::to_string(outcome);
  std::string key = std::string(route) + " " + code;
  {
    std::shared_lock lock(seriesMutex_);
    if (const auto found = series_.find(key); found != series_.end()) return found->second;
  }
  const std::string name(route);
  const Series made{&requests_.Add({{"route", name}, {"code", code}}),
                    &latency_.Add({{"route", name}}, LatencyBuckets())};
  std::unique_lock lock(seriesMutex_);
  return series_.emplace(std::move(key), made).first->second;
}

void FrontMetrics::CountRequest(std::string_view route, int outcome, double seconds) {
  const Series series = SeriesOf(route, outcome);
  // Runs after seriesMutex_ is released: the library's counters and histograms can be updated from
  // several threads at once.
  series.count->Increment();
  series.latency->Observe(seconds);
}

// Each opening needs exactly one closing, or the gauge drifts for the rest of the run; the same
// holds for the busy and idle pair below.
void FrontMetrics::ConnectionOpened() { open_.Increment(); }
void FrontMetrics::ConnectionClosed() { open_.Decrement(); }
void FrontMetrics::ConnectionRefused(RefusedBecause cause) { refused_.Add({{"cause", CauseName(cause)}}).Increment(); }
void FrontMetrics::StoreThreadBusy() { storeBusy_.Increment(); }
void FrontMetrics::StoreThreadIdle() { storeBusy_.Decrement(); }
void FrontMetrics::DatabaseRoundTrip(double seconds) { roundTrip_.Observe(seconds); }

std::string FrontMetrics::Text(const AccountStore::PoolCounts& pool, int64_t pruneRuns) const {
  // Collect returns copies, so the families added below go into this answer alone and do not pile
  // up in the registry from one scrape to the next.
  std::vector<prometheus::MetricFamily> families = registry_->Collect();
  auto connections = Family("accountd_database_pool_connections", "The store's database connections, by state",
                            prometheus::MetricType::Gauge);
  // With 10 open and 4 idle, 6 are in use. Should idle exceed open, the gauge shows 0 and not a
  // negative number.
  connections.metric.push_back(Gauge(std::max(0, pool.open - pool.idle), {{"state", "in_use"}}));
  connections.metric.push_back(Gauge(pool.idle, {{"state", "idle"}}));
  families.push_back(std::move(connections));
  auto prunes = Family("accountd_sign_prune_runs_total", "Runs that deleted the used signs whose window has ended",
                       prometheus::MetricType::Counter);
  prometheus::ClientMetric runs;
  // The caller passes the running total, not the runs since the last scrape: a counter that falls
  // is read by Prometheus as a restart.
  runs.counter.value = static_cast<double>(pruneRuns);
  prunes.metric.push_back(std::move(runs));
  families.push_back(std::move(prunes));
  return prometheus::TextSerializer().Serialize(families);
}

}  // namespace dg::accountd
