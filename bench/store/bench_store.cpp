// Cost of one durable set on the game's store, beside a naive store that rewrites its
// whole file per set, at 10, 1,000 and 10,000 keys; and of a compound change (three sets
// in one batch). The goal for a durable set is a median (p50_us) of at most 4 µs in a
// Release build.
//
// Both are durable to the same level: the data is handed to the operating system before
// the call returns (SQLite write-ahead log with synchronous=NORMAL for ours; write of a
// temp file + rename, no fsync, for the naive one), so both survive a killed process and
// neither promises to survive a power loss.
//
// Besides Google Benchmark's time per set, each run reports the median and 99th
// percentile of single calls (p50_us, p99_us), which show the occasional checkpoint.
#include "platform/drivers/store/key_value_store.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A folder on the same disk as the temp folder (DG_BENCH_DIR overrides), removed after.
class BenchFolder {
 public:
  BenchFolder() {
    const char* root = std::getenv("DG_BENCH_DIR");
    std::string pattern = ((root ? fs::path(root) : fs::temp_directory_path()) / "dg-bench-XXXXXX").string();
    path_ = mkdtemp(pattern.data()) ? pattern : std::string();
  }
  ~BenchFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

std::vector<std::string> KeyNames(int count) {
  std::vector<std::string> keys;
  for (int n = 0; n < count; ++n) keys.push_back("ExchangeRecord" + std::to_string(n));
  return keys;
}

// The naive store: the whole map is written out on every set.
class RewriteFileStore {
 public:
  explicit RewriteFileStore(std::string path) : path_(std::move(path)), temp_(path_ + ".tmp") {}

  void SetInt(const std::string& key, int value) {
    values_[key] = value;
    std::string text;
    text.reserve(values_.size() * 24);
    for (const auto& [k, v] : values_) {
      text += k;
      text += '=';
      text += std::to_string(v);
      text += '\n';
    }
    int fd = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return;
    ssize_t written = ::write(fd, text.data(), text.size());
    ::close(fd);
    if (written == static_cast<ssize_t>(text.size())) std::rename(temp_.c_str(), path_.c_str());
  }

 private:
  std::string path_, temp_;
  std::map<std::string, int> values_;
};

template <typename SetFn>
void TimeSets(benchmark::State& state, const std::vector<std::string>& keys, SetFn&& set) {
  std::vector<double> micros;
  micros.reserve(1 << 16);
  int value = 1;
  size_t next = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    set(keys[next], value++);  // a new value every time, on the keys in turn
    auto end = std::chrono::steady_clock::now();
    if (micros.size() < micros.capacity())
      micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    if (++next == keys.size()) next = 0;
  }
  if (micros.empty()) return;
  std::sort(micros.begin(), micros.end());
  state.counters["p50_us"] = micros[micros.size() / 2];
  state.counters["p99_us"] = micros[micros.size() * 99 / 100];
}

void BM_StoreSetInt(benchmark::State& state) {
  BenchFolder folder;
  auto store = dg::KeyValueStore::Open(folder.path());
  const auto keys = KeyNames(static_cast<int>(state.range(0)));
  store->Batch([&](dg::KeyValueStore& s) {
    for (const std::string& k : keys) s.SetInt(k, 0);
  });
  TimeSets(state, keys, [&](const std::string& k, int v) { store->SetInt(k, v); });
  if (!store->healthy()) state.SkipWithError("a write failed");
}

// A compound change as the game makes one: a withdrawal takes the dollars and stores the
// record and the count in one batch, on a store holding `range(0)` keys.
void BM_StoreBatchOfThree(benchmark::State& state) {
  BenchFolder folder;
  auto store = dg::KeyValueStore::Open(folder.path());
  const auto keys = KeyNames(static_cast<int>(state.range(0)));
  store->Batch([&](dg::KeyValueStore& s) {
    for (const std::string& k : keys) s.SetInt(k, 0);
  });
  const std::string record = "2026/01/01 00:00:00-Paypal-200-Pending-";
  TimeSets(state, keys, [&](const std::string& k, int v) {
    store->Batch([&](dg::KeyValueStore& s) {
      s.SetFloat("paypal", static_cast<float>(v));
      s.SetInt(k, v);
      s.SetString("ExchangeRecord0", record + std::to_string(v));
    });
  });
  if (!store->healthy()) state.SkipWithError("a write failed");
}

void BM_RewriteFileSetInt(benchmark::State& state) {
  BenchFolder folder;
  RewriteFileStore store(folder.path() + "/player.txt");
  const auto keys = KeyNames(static_cast<int>(state.range(0)));
  for (const std::string& k : keys) store.SetInt(k, 0);
  TimeSets(state, keys, [&](const std::string& k, int v) { store.SetInt(k, v); });
}

BENCHMARK(BM_StoreSetInt)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StoreBatchOfThree)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RewriteFileSetInt)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
