/*
 * Fills a store past a file size limit in a child process, checks that refused values stay
 * readable in the session, and checks that they reach the file once the limit is lifted. The steps
 * share one store and one folder, so their order matters: an accepted value, refused writes, a
 * look at a copy, room again, then a reopen. Broken expectations gather in a string that the child
 * hands back, and the parent passes only when it is empty.
 */
#include "platform/drivers/store/key_value_store.h"

#include "platform/log/log.h"
#include "platform/drivers/store/child_process.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include <sys/resource.h>

namespace dg {
namespace {

namespace fs = std::filesystem;

// The child caps how far it may grow files, as a full disk would, then writes, then lifts
// the cap.
TEST(StoreWriteFailure, FailedWritesAreLoggedKeptAndWrittenOnceThereIsRoom) {
  testing::TempFolder folder;
  std::string failures = testing::RunInChild([&]() -> std::string {
    std::string out;
    auto expect = [&](bool ok, const char* what) {
      if (!ok) out += std::string(what) + "\n";
    };
    // Growing a file past RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process. Ignored,
    // it lets the write return an error that the store can handle.
    std::signal(SIGXFSZ, SIG_IGN);
    auto store = KeyValueStore::Open(folder.path());
    store->SetInt("before", 1);
    const std::string file = folder.Child("player.db");
    std::error_code ec;
    uintmax_t largest = std::max(fs::file_size(file, ec), fs::file_size(file + "-wal", ec));
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    rlimit capped = limit;
    // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
    // soft one again later.
    capped.rlim_cur = largest;
    setrlimit(RLIMIT_FSIZE, &capped);

    LogCapture log;
    const std::string big(20000, 'x');
    store->SetString("big", big);
    expect(log.Contains("could not write key \"big\""), "the failed write is logged with its key");
    expect(log.Contains("store: commit 2 undone") && !log.Contains("store: commit 2 done"),
           "the failed write is told undone, never done");
    expect(!store->healthy(), "healthy() turns false");
    expect(store->GetString("big") == big, "the session keeps the value the file refused");
    store->SetInt("before", 2);
    expect(store->GetInt("before") == 2, "a later overwrite is kept by the session too");

    store->Batch([&](KeyValueStore& s) {
      s.SetInt("ExchangeRecord", 1);
      s.SetString("ExchangeRecord0", big);
    });
    expect(store->HasKey("ExchangeRecord") && store->HasKey("ExchangeRecord0"), "so is a whole batch");
    {
      testing::TempFolder copy;
      // A copy shows what the files hold. The live store would answer from its session, where
      // "before" is already 2.
      testing::CopySave(folder.path(), copy.path());
      auto onDisk = KeyValueStore::Open(copy.path());
      expect(onDisk->GetInt("before") == 1 && !onDisk->HasKey("big") && !onDisk->HasKey("ExchangeRecord"),
             "the file holds only what it took before it was full");
    }

    setrlimit(RLIMIT_FSIZE, &limit);  // room again
    store->SetString("after", "room again");
    expect(store->GetString("after") == "room again", "writes work again once there is room");
    expect(store->healthy(), "and nothing waits any more");
    // The first store is gone before the reopen, so the values checked below have to come from the
    // files.
    store.reset();

    std::string problem;
    store = KeyValueStore::Open(folder.path(), &problem);
    expect(problem.empty(), "the file is sound after the failures");
    expect(store->GetInt("before") == 2 && store->GetString("big") == big && store->GetInt("ExchangeRecord") == 1 &&
               store->GetString("ExchangeRecord0") == big,
           "what the session held while the disk was full is on disk");
    expect(store->GetString("after") == "room again", "the later write is on disk");
    return out;
  });
  EXPECT_EQ(failures, "");
}

}  // namespace
}  // namespace dg
