#include "platform/drivers/store/key_value_store.h"

#include "support/temp_folder.h"
#include "support/killed_child.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <random>
#include <utility>

#include <sys/wait.h>
#include <unistd.h>

namespace dg {
namespace {

// Write number n of the child's loop: every fourth is a batch of several keys, the rest
// single sets. The values are derived from n so the parent can check them.
bool IsBatch(uint32_t n) { return n % 4 == 3; }
std::string Key(uint32_t n) { return "k" + std::to_string(n); }
std::string BatchKey(uint32_t n, int part) { return "b" + std::to_string(n) + "." + std::to_string(part); }

void WriteNumber(KeyValueStore& store, uint32_t n) {
  if (!IsBatch(n)) {
    store.SetInt(Key(n), static_cast<int>(n));
    store.SetInt("last", static_cast<int>(n));  // one key rewritten over and over
    return;
  }
  store.Batch([n](KeyValueStore& s) {
    s.SetInt(BatchKey(n, 0), static_cast<int>(n));
    s.SetString(BatchKey(n, 1), "record " + std::to_string(n));
    s.SetFloat(BatchKey(n, 2), static_cast<float>(n) + 0.5f);
    s.SetInt("ExchangeRecord", static_cast<int>(n));  // the count that goes with the entries
  });
}

// The child: writes forever and reports each number once its call has returned.
[[noreturn]] void WriteUntilKilled(const std::string& folder, int reportFd) {
  auto store = KeyValueStore::Open(folder);
  for (uint32_t n = 0;; ++n) {
    WriteNumber(*store, n);
    if (write(reportFd, &n, sizeof n) != sizeof n) _exit(2);
  }
}

bool IntegrityOk(const std::string& file) {
  sqlite3* db = nullptr;
  bool ok = false;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
      ok = std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) == "ok";
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return ok;
}

// A child writes keys in a loop and is killed with SIGKILL at a random moment; every
// write whose call had returned must be there afterwards, and batches whole or absent.
TEST(StoreCrash, KillLosesNothingThatWasReportedStored) {
  std::random_device seedSource;
  const unsigned seed = seedSource();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  constexpr int kRuns = 24;

  for (int run = 0; run < kRuns; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    testing::TempFolder folder;
    // Kill after this many reports (and a further random spin), so the moment falls
    // anywhere in the loop: inside a set, inside a batch, at its commit, or between. The
    // first run kills at once, while the child is still creating its store (or has not
    // begun to), a moment the random draw reaches only now and then.
    uint32_t killAfter = std::uniform_int_distribution<uint32_t>(0, 1500)(random);
    uint32_t spin = std::uniform_int_distribution<uint32_t>(0, 20000)(random);
    if (run == 0) killAfter = spin = 0;

    testing::KilledChild child([&](int reportFd) { WriteUntilKilled(folder.path(), reportFd); });
    ASSERT_TRUE(child.started());

    std::vector<uint32_t> reported;
    uint32_t n;
    while (reported.size() < killAfter && child.Read(n)) reported.push_back(n);
    std::atomic<uint32_t> spun{0};
    while (spun.load(std::memory_order_relaxed) < spin) spun.fetch_add(1, std::memory_order_relaxed);
    const int status = child.Kill();
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child must not stop by itself";
    // Reports already in the pipe were sent after their calls returned: they count too.
    while (child.Read(n)) reported.push_back(n);

    // A child killed before it had created its file leaves none, and had reported nothing;
    // a file that is there must be whole whatever the moment of the kill.
    const std::string file = folder.Child("player.db");
    if (std::filesystem::exists(file)) ASSERT_TRUE(IntegrityOk(file));
    else ASSERT_TRUE(reported.empty()) << "writes were reported stored but there is no file";
    std::string problem;
    auto store = KeyValueStore::Open(folder.path(), &problem);
    ASSERT_EQ(problem, "");

    for (uint32_t i = 0; i < reported.size(); ++i) ASSERT_EQ(reported[i], i) << "reports arrive in order";
    const uint32_t returned = static_cast<uint32_t>(reported.size());  // numbers 0..returned-1
    for (uint32_t i = 0; i < returned; ++i) {
      if (IsBatch(i)) {
        ASSERT_EQ(store->GetInt(BatchKey(i, 0), -1), static_cast<int>(i));
        ASSERT_EQ(store->GetString(BatchKey(i, 1)), "record " + std::to_string(i));
        ASSERT_EQ(store->GetFloat(BatchKey(i, 2)), static_cast<float>(i) + 0.5f);
      } else {
        ASSERT_EQ(store->GetInt(Key(i), -1), static_cast<int>(i)) << "write " << i << " was lost";
      }
    }
    // The write in flight at the kill, if it was a batch, is whole or absent.
    if (IsBatch(returned)) {
      int present = store->HasKey(BatchKey(returned, 0)) + store->HasKey(BatchKey(returned, 1)) +
                    store->HasKey(BatchKey(returned, 2));
      ASSERT_TRUE(present == 0 || present == 3) << "batch " << returned << " is half there";
    }
    // Nothing beyond the write in flight, and the rewritten keys agree with the rest.
    ASSERT_FALSE(store->HasKey(Key(returned + 1)) || store->HasKey(BatchKey(returned + 1, 0)));
    const int lastBatch = store->GetInt("ExchangeRecord", -1);
    ASSERT_TRUE(lastBatch == -1 || store->HasKey(BatchKey(static_cast<uint32_t>(lastBatch), 0)));
    ASSERT_FALSE(store->HasKey(BatchKey(static_cast<uint32_t>(lastBatch + 4), 0)));
    // "last" is set just after each single key: it names the newest single key, or the
    // one before it when the kill fell between the two sets.
    int newest = -1, before = -1;
    for (uint32_t i = 0; i <= returned; ++i)
      if (!IsBatch(i) && store->HasKey(Key(i))) before = std::exchange(newest, static_cast<int>(i));
    const int last = store->GetInt("last", -1);
    ASSERT_TRUE(last == newest || last == before) << "last " << last << ", newest key " << newest;
  }
}

}  // namespace
}  // namespace dg
