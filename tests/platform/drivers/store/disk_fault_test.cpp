#include "platform/drivers/store/disk_faults.h"
#include "platform/drivers/store/key_value_store.h"

#include "platform/log/log.h"
#include "platform/drivers/store/child_process.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace dg {
namespace {

using disk_faults::Fault;

// What a test finds in the save this moment: a copy opened as a new game would.
std::unique_ptr<KeyValueStore> OnDisk(const std::string& folder, testing::TempFolder& copy) {
  testing::CopySave(folder, copy.path());
  return KeyValueStore::Open(copy.path());
}

struct FaultCase {
  const char* name;
  Fault fault;
  int nth;               // the write (or sync) after arming that fails first
  const char* sentence;  // a part of what the player is told
};

// A play session's changes: a set, a compound change (a withdrawal: the dollars, the
// record and the count), a delete, a set. Whatever refuses them, the file holds the
// withdrawal whole or not at all (ExpectWhole).
void Play(KeyValueStore& s) {
  s.SetInt("diamond", 150);
  s.Batch([](KeyValueStore& b) {
    b.SetFloat("paypal", 40.0f);
    b.SetInt("ExchangeRecord", 1);
    b.SetString("ExchangeRecord0", "2026/01/01 00:00:00-Paypal-200-Pending-3");
  });
  s.DeleteKey("gift");
  s.SetInt("diamond", 160);
}

void ExpectWhole(const KeyValueStore& disk) {
  const bool order = disk.HasKey("ExchangeRecord0");
  EXPECT_EQ(disk.GetInt("ExchangeRecord", 0), order ? 1 : 0) << "a withdrawal half stored";
  EXPECT_FLOAT_EQ(disk.GetFloat("paypal"), order ? 40.0f : 240.0f) << "a withdrawal half stored";
}

void ExpectPlayed(const KeyValueStore& s) {
  EXPECT_EQ(s.GetInt("diamond"), 160);
  EXPECT_FLOAT_EQ(s.GetFloat("paypal"), 40.0f);
  EXPECT_EQ(s.GetInt("ExchangeRecord"), 1);
  EXPECT_EQ(s.GetString("ExchangeRecord0"), "2026/01/01 00:00:00-Paypal-200-Pending-3");
  EXPECT_FALSE(s.HasKey("gift"));
}

class StoreDiskFault : public ::testing::Test {
 protected:
  void SetUp() override { Start(); }
  void TearDown() override { disk_faults::Clear(); }

  // A new save with the session's starting values, no fault armed.
  void Start() {
    disk_faults::Clear();
    disk_faults::Install();
    store_.reset();
    folder_ = std::make_unique<testing::TempFolder>();
    store_ = KeyValueStore::Open(folder_->path());
    store_->SetInt("diamond", 100);
    store_->SetFloat("paypal", 240.0f);
    store_->SetInt("gift", 1);
  }
  const std::string& folder() const { return folder_->path(); }

  std::unique_ptr<KeyValueStore> store_;
  std::unique_ptr<testing::TempFolder> folder_;
};

TEST_F(StoreDiskFault, TheGamePlaysOnTheFileStaysWholeAndWhatWaitedIsWrittenOnceTheDiskTakesIt) {
  // A change reaches the file when it commits: two writes (the log frame's header, then
  // the page) for each change here, so the set is writes 1-2, the withdrawal 3-4, the
  // delete 5-6.
  const FaultCase cases[] = {
      {"disk full from the first write", Fault::DiskFull, 1, "device is full"},
      {"disk full from the withdrawal's commit", Fault::DiskFull, 3, "device is full"},
      {"disk full from the middle of the withdrawal's commit", Fault::DiskFull, 4, "device is full"},
      {"disk full after the withdrawal", Fault::DiskFull, 5, "device is full"},
      {"I/O error from the first write", Fault::IoError, 1, "cannot be saved on this device right now"},
      {"I/O error from the middle of the withdrawal's commit", Fault::IoError, 4,
       "cannot be saved on this device right now"},
      {"file turned read only", Fault::ReadOnly, 2, "cannot be saved on this device right now"},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    Start();
    LogCapture log;
    disk_faults::Arm(c.fault, c.nth);
    Play(*store_);
    ASSERT_TRUE(disk_faults::Struck());
    // The session has all of it; the player is told once.
    ExpectPlayed(*store_);
    EXPECT_FALSE(store_->healthy());
    const std::string notice = store_->TakeNotice();
    EXPECT_NE(notice.find(c.sentence), std::string::npos) << notice;
    EXPECT_EQ(store_->TakeNotice(), "");
    EXPECT_TRUE(log.Contains("progress is kept in memory and written as soon as the file takes it"));
    {
      testing::TempFolder copy;
      auto disk = OnDisk(folder(), copy);
      ExpectWhole(*disk);
      EXPECT_NE(disk->GetInt("diamond"), 160) << "the file took a write while it was refusing them";
    }
    // Still refusing: the next change waits too, and the player is not told again.
    store_->SetInt("level", 3);
    EXPECT_EQ(store_->TakeNotice(), "");

    disk_faults::Clear();
    store_->SetInt("level", 4);
    EXPECT_TRUE(store_->healthy());
    EXPECT_TRUE(log.Contains("takes writes again"));
    {
      testing::TempFolder copy;
      auto disk = OnDisk(folder(), copy);
      ExpectPlayed(*disk);
      EXPECT_EQ(disk->GetInt("level"), 4);
    }
    store_.reset();
    auto reopened = KeyValueStore::Open(folder());
    ExpectPlayed(*reopened);
  }
}

// The game is killed at each write in turn while it writes what waited through an outage:
// the file then holds the state from before the outage or everything played, never a mix,
// and is sound.
TEST_F(StoreDiskFault, AKillWhileWhatWaitedIsWrittenLeavesAllOfItOrNone) {
  store_.reset();  // the child has the save to itself
  for (int nth = 1;; ++nth) {
    ASSERT_LT(nth, 50) << "writing what waited never came to an end";
    SCOPED_TRACE("killed at write " + std::to_string(nth));
    std::string ended = testing::RunInChild([&]() -> std::string {
      auto store = KeyValueStore::Open(folder());
      disk_faults::Arm(Fault::DiskFull);
      Play(*store);
      disk_faults::Arm(Fault::Killed, nth);
      if (!store->SaveWaiting()) return "what waited was not written";
      disk_faults::Clear();
      return "";
    });
    std::string problem;
    auto disk = KeyValueStore::Open(folder(), &problem);
    EXPECT_EQ(problem, "");
    ExpectWhole(*disk);
    if (ended.empty()) {
      EXPECT_NE(nth, 1) << "writing what waited wrote nothing";
      ExpectPlayed(*disk);
      break;
    }
    EXPECT_NE(ended.find("signal 9"), std::string::npos) << ended;
    const bool played = disk->GetInt("diamond") == 160;
    if (!played) {
      EXPECT_EQ(disk->GetInt("diamond"), 100);
      EXPECT_EQ(disk->GetInt("gift"), 1);
    }
    EXPECT_EQ(disk->HasKey("gift"), !played);
    // Back to the state from before the outage for the next round.
    disk->SetInt("diamond", 100);
    disk->SetFloat("paypal", 240.0f);
    disk->SetInt("gift", 1);
    disk->DeleteKey("ExchangeRecord");
    disk->DeleteKey("ExchangeRecord0");
  }
}

// What waits is written at close when the disk has room by then.
TEST_F(StoreDiskFault, WhatWaitsIsWrittenWhenTheGameCloses) {
  {
    disk_faults::ScopedFault full(Fault::DiskFull);
    Play(*store_);
  }
  store_.reset();
  ExpectPlayed(*KeyValueStore::Open(folder()));
}

// A sync that fails when the log is folded into the file at close loses nothing: the log
// is still there and the next start reads it.
TEST_F(StoreDiskFault, ASyncFailingAtCloseLosesNothing) {
  Play(*store_);
  {
    disk_faults::ScopedFault failing(Fault::IoError);
    store_.reset();
    EXPECT_TRUE(disk_faults::Struck());
  }
  std::string problem;
  auto reopened = KeyValueStore::Open(folder(), &problem);
  EXPECT_EQ(problem, "");
  ExpectPlayed(*reopened);
}

// A batch whose body throws during an outage leaves nothing of itself waiting.
TEST_F(StoreDiskFault, ABatchUndoneDuringAnOutageLeavesNothingToWrite) {
  disk_faults::Arm(Fault::DiskFull);
  store_->SetInt("diamond", 120);
  EXPECT_THROW(store_->Batch([](KeyValueStore& s) {
    s.SetFloat("paypal", 1.0f);
    throw std::runtime_error("the body gave up");
  }),
               std::runtime_error);
  EXPECT_FLOAT_EQ(store_->GetFloat("paypal"), 240.0f);
  disk_faults::Clear();
  store_->SetInt("level", 2);
  store_.reset();
  auto reopened = KeyValueStore::Open(folder());
  EXPECT_EQ(reopened->GetInt("diamond"), 120);
  EXPECT_FLOAT_EQ(reopened->GetFloat("paypal"), 240.0f);
}

// A fault gone by the next write was never the player's business.
TEST_F(StoreDiskFault, AFaultOverBeforeTheNoticeIsTakenIsNotShown) {
  disk_faults::Arm(Fault::IoError);
  store_->SetInt("diamond", 120);
  disk_faults::Clear();
  store_->SetInt("level", 2);
  EXPECT_TRUE(store_->healthy());
  EXPECT_EQ(store_->TakeNotice(), "");
}

// At open: a save that cannot be opened, or only to read.
TEST_F(StoreDiskFault, AtOpenTheSaveIsReadWhereItCanBeAndThePlayerIsTold) {
  store_.reset();
  const FaultCase cases[] = {
      {"the file cannot be opened", Fault::OpenFails, 1, "cannot be saved on this device right now"},
      {"the file opens only to read", Fault::ReadOnly, 1, "saved progress was loaded"},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string problem;
    std::unique_ptr<KeyValueStore> store;
    {
      disk_faults::ScopedFault fault(c.fault, c.nth);
      store = KeyValueStore::Open(folder(), &problem);
    }
    EXPECT_NE(problem.find(c.sentence), std::string::npos) << problem;
    EXPECT_FALSE(store->healthy());
    if (c.fault == Fault::ReadOnly) {
      EXPECT_EQ(store->GetInt("diamond"), 100);
    }
    store->SetInt("diamond", 1);  // plays on in memory
    EXPECT_EQ(store->GetInt("diamond"), 1);
    store.reset();
    EXPECT_EQ(KeyValueStore::Open(folder())->GetInt("diamond"), 100) << "the save was changed";
  }
}

}  // namespace
}  // namespace dg
