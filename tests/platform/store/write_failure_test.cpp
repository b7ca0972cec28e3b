/*
 * Makes the store's writes fail for real by capping the file size in a child process, then checks
 * that the failures are logged and undone, that writes resume once the cap is lifted, and that a
 * reopened store agrees. The limit and the ignored signal stay in the child. It gathers failed
 * checks as text, which the parent compares at the end.
 */
#include "platform/store/key_value_store.h"

#include "platform/log/log.h"
#include "platform/store/child_process.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include <sys/resource.h>

namespace dg {
namespace {

namespace fs = std::filesystem;

// The child caps how far it may grow files, as a full disk would, then writes.
TEST(StoreWriteFailure, FailedWritesAreLoggedUndoneAndDoNotCrash) {
  testing::TempFolder folder;
  std::string failures = testing::RunInChild([&]() -> std::string {
    std::string out;
    auto expect = [&](bool ok, const char* what) {
      if (!ok) out += std::string(what) + "\n";
    };
    // Passing the limit raises SIGXFSZ, which ends the process by default; with it ignored, the
    // write returns an error instead.
    std::signal(SIGXFSZ, SIG_IGN);
    auto store = KeyValueStore::Open(folder.path());
    store->SetInt("before", 1);
    const std::string file = folder.Child("player.db");
    std::error_code ec;
    uintmax_t largest = std::max(fs::file_size(file, ec), fs::file_size(file + "-wal", ec));
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    rlimit capped = limit;
    // Only the soft limit is lowered: a process without privileges can't raise its hard limit
    // again, and the test needs the room back later.
    capped.rlim_cur = largest;
    setrlimit(RLIMIT_FSIZE, &capped);

    LogCapture log;
    const std::string big(20000, 'x');
    store->SetString("big", big);
    expect(log.Contains("could not write key \"big\""), "the failed write is logged with its key");
    expect(log.Contains("store: commit 2 undone") && !log.Contains("store: commit 2 done"),
           "the failed write is told undone, never done");
    expect(!store->healthy(), "healthy() turns false");
    expect(!store->HasKey("big"), "a failed write leaves the value as it was");
    store->SetInt("before", 2);
    expect(store->GetInt("before") == 1, "a failed overwrite keeps the old value");

    log.Clear();
    store->Batch([&](KeyValueStore& s) {
      // This small write must vanish too when the large one after it fails: a batch is kept whole
      // or not at all.
      s.SetInt("ExchangeRecord", 1);
      s.SetString("ExchangeRecord0", big);
    });
    expect(log.Contains("rolled back after a failure; not saved: \"ExchangeRecord\", \"ExchangeRecord0\""),
           "the failed batch is logged with its keys");
    expect(!store->HasKey("ExchangeRecord") && !store->HasKey("ExchangeRecord0"),
           "a failed batch leaves none of its writes");

    setrlimit(RLIMIT_FSIZE, &limit);  // room again
    store->SetString("after", "room again");
    expect(store->GetString("after") == "room again", "writes work again once there is room");
    // Closes the store first, so the checks below read what reached the disk.
    store.reset();

    std::string problem;
    store = KeyValueStore::Open(folder.path(), &problem);
    expect(problem.empty(), "the file is sound after the failures");
    expect(store->GetInt("before") == 1 && !store->HasKey("big") && !store->HasKey("ExchangeRecord"),
           "the file holds only what was reported stored");
    expect(store->GetString("after") == "room again", "the later write is on disk");
    return out;
  });
  EXPECT_EQ(failures, "");
}

}  // namespace
}  // namespace dg
