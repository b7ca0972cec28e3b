/*
 * Checks what a caller of KeyValueStore can rely on: typed reads, batches that commit whole or not
 * at all, the commit lines in the log, use from two threads, and what Open does when the save
 * cannot be written, cannot be opened or is held by another game. The StoreTest fixture keeps one
 * store on a temporary folder and restarts it through Reopen, so the same checks can be made on
 * the running session and on what reached the disk. The other tests open their own stores, because
 * they need a blocked folder, another access mode or two stores at once. An open store keeps its
 * save locked, so it has to be closed before the same folder is opened again.
 */
#include "platform/drivers/store/key_value_store.h"

#include "platform/log/log.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace dg {
namespace {

class StoreTest : public ::testing::Test {
 protected:
  // Stands for a restart of the game. It also checks that Open had nothing to report, so each test
  // that calls it proves that its writes left a sound file.
  void Reopen() {
    // The old store must go first: assigning the result of Open directly would run Open while the
    // old store still holds the lock.
    store_.reset();
    std::string problem;
    store_ = KeyValueStore::Open(folder_.path(), &problem);
    EXPECT_EQ(problem, "");
  }
  void SetUp() override { Reopen(); }

  // Declared before store_ and so destroyed after it: the store closes its file while the folder
  // object still exists.
  testing::TempFolder folder_;
  std::unique_ptr<KeyValueStore> store_;
};

TEST_F(StoreTest, FreshStoreIsEmptyHealthyAndInTheFolder) {
  EXPECT_TRUE(store_->healthy());
  EXPECT_TRUE(store_->Keys().empty());
  EXPECT_EQ(store_->path(), folder_.Child("player.db"));
}

TEST_F(StoreTest, CreatesAMissingFolder) {
  std::string nested = folder_.Child("a/b/data");
  // Starts with text in it, so the check below shows that a successful Open empties the string and
  // does not merely leave it alone.
  std::string problem = "stale";
  auto store = KeyValueStore::Open(nested, &problem);
  EXPECT_EQ(problem, "");
  store->SetInt("diamond", 5);
  EXPECT_TRUE(std::filesystem::exists(nested + "/player.db"));
}

// Each row: what was set (if anything) and what each typed read gives with the defaults
// 7 / 1.5 / "def".
struct TypeCase {
  const char* name;
  // Null in the "absent" row, where the test leaves the key deleted.
  std::function<void(KeyValueStore&)> set;
  int asInt;
  float asFloat;
  std::string asString;
  // nullopt means that the key does not exist, which keeps it apart from an empty text; the
  // expected HasKey result is taken from it too.
  std::optional<std::string> asText;
};

// A read of the wrong type gives the caller's default and converts nothing: after SetInt("k", 42),
// GetFloat gives 1.5 and GetString gives "def". GetAsText is the one that turns any stored type
// into text, here "42".
TEST_F(StoreTest, TypedReadsAndDefaults) {
  // The lowest int is written as -2147483647 - 1 because 2147483648 does not fit an int before the
  // minus sign is applied. The text for 1e20f ends in 2004087734272 because that is the exact
  // value of the nearest float, written without an exponent.
  const std::vector<TypeCase> cases = {
      {"absent", nullptr, 7, 1.5f, "def", std::nullopt},
      {"int", [](KeyValueStore& s) { s.SetInt("k", 42); }, 42, 1.5f, "def", "42"},
      {"negative int", [](KeyValueStore& s) { s.SetInt("k", -2147483647 - 1); }, -2147483647 - 1, 1.5f, "def",
       "-2147483648"},
      {"int max", [](KeyValueStore& s) { s.SetInt("k", 2147483647); }, 2147483647, 1.5f, "def", "2147483647"},
      {"float", [](KeyValueStore& s) { s.SetFloat("k", 12.5f); }, 7, 12.5f, "def", "12.5"},
      {"float tenth", [](KeyValueStore& s) { s.SetFloat("k", 0.1f); }, 7, 0.1f, "def", "0.1"},
      {"float whole", [](KeyValueStore& s) { s.SetFloat("k", 40.0f); }, 7, 40.0f, "def", "40"},
      {"float large", [](KeyValueStore& s) { s.SetFloat("k", 1e20f); }, 7, 1e20f, "def", "100000002004087734272"},
      {"text", [](KeyValueStore& s) { s.SetString("k", "2026/01/02 03:04:05"); }, 7, 1.5f, "2026/01/02 03:04:05",
       "2026/01/02 03:04:05"},
      {"empty text", [](KeyValueStore& s) { s.SetString("k", ""); }, 7, 1.5f, "", ""},
      {"utf-8 text", [](KeyValueStore& s) { s.SetString("k", "当前关卡 ✓"); }, 7, 1.5f, "当前关卡 ✓", "当前关卡 ✓"},
      {"text with NUL", [](KeyValueStore& s) { s.SetString("k", std::string("a\0b", 3)); }, 7, 1.5f,
       std::string("a\0b", 3), std::string("a\0b", 3)},
      {"numeric text is text", [](KeyValueStore& s) { s.SetString("k", "12"); }, 7, 1.5f, "12", "12"},
      {"int then text",
       [](KeyValueStore& s) {
         // A key holds one value of one type: the later SetString replaces the int, so GetInt
         // falls back to 7 afterwards.
         s.SetInt("k", 3);
         s.SetString("k", "x");
       },
       7, 1.5f, "x", "x"},
      {"text then float",
       [](KeyValueStore& s) {
         s.SetString("k", "x");
         s.SetFloat("k", 2.25f);
       },
       7, 2.25f, "def", "2.25"},
      {"deleted",
       [](KeyValueStore& s) {
         s.SetInt("k", 3);
         s.DeleteKey("k");
       },
       7, 1.5f, "def", std::nullopt},
  };
  for (const TypeCase& c : cases) {
    // The order matters: the false pass writes the value, and the true pass writes nothing and
    // reads what the first one left on disk.
    for (bool reopened : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (reopened ? " (after reopening)" : ""));
      if (!reopened) {
        // The rows share the key "k", so what the previous row stored has to go first.
        store_->DeleteKey("k");
        if (c.set) c.set(*store_);
      } else {
        Reopen();
      }
      EXPECT_EQ(store_->GetInt("k", 7), c.asInt);
      // Exact equality is meant here: 0.1f has to come back as the same float, not as one close to
      // it.
      EXPECT_EQ(store_->GetFloat("k", 1.5f), c.asFloat);
      EXPECT_EQ(store_->GetString("k", "def"), c.asString);
      EXPECT_EQ(store_->GetAsText("k"), c.asText);
      EXPECT_EQ(store_->HasKey("k"), c.asText.has_value());
    }
  }
  EXPECT_TRUE(store_->healthy());
}

TEST_F(StoreTest, FloatsKeepSinglePrecisionBitsAndSpecialValues) {
  // Values that a detour through short decimal text or a flush to zero would change: a third has
  // no finite decimal form, and denorm_min is the smallest float above zero.
  const float values[] = {1.0f / 3.0f, -0.0f, std::numeric_limits<float>::denorm_min(),
                          std::numeric_limits<float>::max(), std::numeric_limits<float>::infinity()};
  for (size_t n = 0; n < std::size(values); ++n) store_->SetFloat("f" + std::to_string(n), values[n]);
  Reopen();
  for (size_t n = 0; n < std::size(values); ++n) {
    // The default 99 is none of the values, so a key that went missing cannot pass.
    float back = store_->GetFloat("f" + std::to_string(n), 99.0f);
    // -0.0f compares equal to 0.0f, so the sign needs a check of its own.
    EXPECT_EQ(std::signbit(back), std::signbit(values[n]));
    EXPECT_EQ(back, values[n]) << n;
  }
}

TEST_F(StoreTest, KeysAreSortedAndFollowDeletes) {
  store_->SetInt("paypal", 1);
  store_->SetInt("ExchangeRecord", 2);
  store_->SetString("ExchangeRecord0", "r");
  store_->SetFloat("diamond", 1.0f);
  store_->DeleteKey("paypal");
  store_->DeleteKey("never-there");
  // The order is by byte value: "E" (69) comes before "d" (100), and a key comes before a longer
  // one that starts with it.
  const std::vector<std::string> expected = {"ExchangeRecord", "ExchangeRecord0", "diamond"};
  EXPECT_EQ(store_->Keys(), expected);
  Reopen();
  EXPECT_EQ(store_->Keys(), expected);
}

TEST_F(StoreTest, ReopenKeepsEveryValueAndOverwrite) {
  for (int n = 0; n < 500; ++n) store_->SetInt("k" + std::to_string(n), n);
  store_->SetInt("k7", 700);
  store_->SetString("LastTime", "2026/01/01 00:00:03");
  store_->SetString("LastTime", "2026/01/01 00:00:06");
  Reopen();
  // 500 numbered keys and LastTime make 501; writing k7 and LastTime a second time adds no key.
  EXPECT_EQ(store_->Keys().size(), 501u);
  EXPECT_EQ(store_->GetInt("k499", -1), 499);
  EXPECT_EQ(store_->GetInt("k7", -1), 700);
  EXPECT_EQ(store_->GetString("LastTime"), "2026/01/01 00:00:06");
}

TEST_F(StoreTest, BatchCommitsTogetherAndReadsSeeItsWrites) {
  store_->SetInt("ExchangeRecord", 1);
  store_->Batch([](KeyValueStore& s) {
    s.SetString("ExchangeRecord1", "2026/01/01 00:00:00-Paypal-10-Pending-0");
    // The read inside the batch sees the 1 stored before it and the write makes it 2, which the
    // next line reads back before anything is committed.
    s.SetInt("ExchangeRecord", s.GetInt("ExchangeRecord") + 1);
    EXPECT_EQ(s.GetInt("ExchangeRecord"), 2);
    EXPECT_TRUE(s.HasKey("ExchangeRecord1"));
  });
  Reopen();
  EXPECT_EQ(store_->GetInt("ExchangeRecord"), 2);
  EXPECT_EQ(store_->GetString("ExchangeRecord1"), "2026/01/01 00:00:00-Paypal-10-Pending-0");
}

TEST_F(StoreTest, ThrowInsideABatchWritesNothingAndRethrows) {
  store_->SetFloat("paypal", 50.0f);
  store_->SetInt("ExchangeRecord", 0);
  EXPECT_THROW(store_->Batch([](KeyValueStore& s) {
    s.SetFloat("paypal", 40.0f);  // the debit
    s.SetString("ExchangeRecord0", "record");
    s.SetInt("ExchangeRecord", 1);
    s.DeleteKey("Email");
    throw std::runtime_error("refused");
  }),
               std::runtime_error);
  // Run twice: before Reopen it shows that the session's values were put back, after it that the
  // file never took the batch.
  auto check = [&] {
    EXPECT_EQ(store_->GetFloat("paypal"), 50.0f);
    // The default -1 tells a stored 0 from a key that is missing.
    EXPECT_EQ(store_->GetInt("ExchangeRecord", -1), 0);
    EXPECT_FALSE(store_->HasKey("ExchangeRecord0"));
  };
  check();
  Reopen();
  check();
  EXPECT_TRUE(store_->healthy());
}

TEST_F(StoreTest, NestedBatchJoinsTheOuterOne) {
  // The inner batch's writes commit only with the outer one: a throw after the inner
  // batch finished still undoes them.
  EXPECT_THROW(store_->Batch([](KeyValueStore& s) {
    s.SetInt("outer", 1);
    s.Batch([](KeyValueStore& inner) { inner.SetInt("inner", 2); });
    EXPECT_EQ(s.GetInt("inner"), 2);
    // An int is thrown, not a std::exception, so the undo must not depend on the exception's type.
    throw 5;
  }),
               int);
  EXPECT_FALSE(store_->HasKey("outer"));
  EXPECT_FALSE(store_->HasKey("inner"));

  // An inner batch that throws is undone on its own when the outer body catches it.
  store_->SetInt("inner", 9);
  store_->Batch([](KeyValueStore& s) {
    s.SetInt("outer", 1);
    try {
      s.Batch([](KeyValueStore& inner) {
        inner.SetInt("inner", 2);
        inner.SetInt("inner-only", 3);
        throw std::runtime_error("inner");
      });
    } catch (const std::runtime_error&) {}
    // The undo brings back the earlier value 9 in place of 2, while inner-only, which had no
    // earlier value, is gone. The outer batch stays usable and commits both "outer" and "after".
    EXPECT_EQ(s.GetInt("inner"), 9);
    s.SetInt("after", 4);
  });
  Reopen();
  EXPECT_EQ(store_->GetInt("outer"), 1);
  EXPECT_EQ(store_->GetInt("inner"), 9);
  EXPECT_FALSE(store_->HasKey("inner-only"));
  EXPECT_EQ(store_->GetInt("after"), 4);
}

// The kill campaign (scripts/crashloop) holds the save to these lines: each commit is told
// before it with all it changes, and after it once durable.
// A value that is the player's own (an e-mail address) is named in the commit lines by a
// digest that the same text always gives, never as itself.
TEST_F(StoreTest, ThePlayersOwnValuesReachTheCommitLinesOnlyAsADigest) {
  // Must come before the first write of the key, since the commit line is logged during the write.
  // It is a static call, made for a key name and not for one store.
  KeyValueStore::KeepValueOutOfLog("OwnAddress");
  LogCapture log;
  store_->SetString("OwnAddress", "player@example.com");
  store_->Batch([](KeyValueStore& s) {
    s.SetString("OwnAddress", "other@example.com");
    s.SetInt("diamond", 3);
  });
  // The second argument is the value in its logged form, where a text carries the prefix "s:" and
  // an int "i:".
  const std::string first = KeyValueStore::AsLogged("OwnAddress", "s:player@example.com");
  const std::string second = KeyValueStore::AsLogged("OwnAddress", "s:other@example.com");
  // Two characters for "h:" and sixteen for the digest, whatever the length of the text.
  EXPECT_EQ(first.size(), 18u);
  EXPECT_EQ(first.rfind("h:", 0), 0u);
  EXPECT_NE(first, second);
  EXPECT_EQ(KeyValueStore::AsLogged("diamond", "i:3"), "i:3") << "other keys are told as they are";
  // Looks at all captured lines, not just the commit lines, so no other message may carry the
  // address either.
  for (const std::string& line : log.Lines()) EXPECT_EQ(line.find("example.com"), std::string::npos) << line;
  EXPECT_TRUE(log.Contains("store: commit 1 begins {\"OwnAddress\":\"" + first + "\"}"));
  EXPECT_TRUE(log.Contains("{\"OwnAddress\":\"" + second + "\",\"diamond\":\"i:3\"}"));
}

TEST_F(StoreTest, EveryCommitIsToldWithWhatItChangesBeforeAndOnceDurable) {
  // Uses up commit number 1 before the capture starts, which is why the expected lines begin at 2.
  store_->SetInt("Email", 1);
  LogCapture log;
  store_->SetInt("diamond", 40);
  store_->SetInt("diamond", 40);  // already stored: nothing to commit
  store_->Batch([](KeyValueStore& s) {
    s.SetFloat("paypal", 12.5f);
    s.SetString("ExchangeRecord0", "2026/01/01 00:00:00-Paypal-200-Pending-0");
    // The nested batch gets no commit of its own; its Email change is told in the outer batch's
    // line, commit 3.
    s.Batch([](KeyValueStore& inner) { inner.SetString("Email", "a\"b\\c\n"); });
  });
  // A batch that throws logs no commit line and uses no number: the delete after it is commit 4.
  EXPECT_THROW(store_->Batch([](KeyValueStore& s) {
    s.SetInt("diamond", 0);
    throw std::runtime_error("refused");
  }),
               std::runtime_error);
  store_->DeleteKey("Email");

  std::vector<std::string> told;
  for (const std::string& line : log.Lines())
    if (line.rfind("store: commit", 0) == 0) told.push_back(line);
  EXPECT_EQ(told, (std::vector<std::string>{
                      R"(store: commit 2 begins {"diamond":"i:40"})",
                      "store: commit 2 done",
                      // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one line in two literals
                      R"(store: commit 3 begins {"Email":"s:a\"b\\c\u000a",)"
                      R"("ExchangeRecord0":"s:2026/01/01 00:00:00-Paypal-200-Pending-0","paypal":"f:12.5"})",
                      "store: commit 3 done",
                      R"(store: commit 4 begins {"Email":null})",
                      "store: commit 4 done",
                  }));
}

TEST_F(StoreTest, WritesFromAnotherThreadAreSerialised) {
  std::thread other([&] {
    for (int n = 0; n < 300; ++n) store_->SetInt("t" + std::to_string(n), n);
  });
  for (int n = 0; n < 100; ++n)
    store_->Batch([n](KeyValueStore& s) {
      s.SetInt("m" + std::to_string(n), n);
      s.SetInt("count", n);
    });
  // The join must come before Reopen, which replaces store_, the very pointer the other thread's
  // lambda uses by reference.
  other.join();
  Reopen();
  // 300 keys from the other thread, 100 "m" keys and "count" make 401, so no write of either
  // thread was lost.
  EXPECT_EQ(store_->Keys().size(), 401u);
  EXPECT_EQ(store_->GetInt("t299", -1), 299);
  EXPECT_EQ(store_->GetInt("count", -1), 99);
}

TEST(StoreUnavailable, FolderThatCannotBeCreatedRunsInMemoryAndSaysSo) {
  testing::TempFolder folder;
  // A plain file takes the place of the parent folder, so creating "file/data" fails whatever
  // rights the test runs with.
  std::filesystem::path blocker = folder.Child("file");
  { std::ofstream(blocker) << "not a folder"; }
  LogCapture log;
  std::string problem;
  auto store = KeyValueStore::Open((blocker / "data").string(), &problem);
  // Open hands back a usable store even when there is nowhere to save, so the caller can go on and
  // read the reason from problem.
  ASSERT_NE(store, nullptr);
  EXPECT_FALSE(store->healthy());
  EXPECT_NE(problem, "");
  EXPECT_TRUE(log.Contains("cannot create the data folder " + (blocker / "data").string()));
  store->SetInt("diamond", 3);
  EXPECT_EQ(store->GetInt("diamond"), 3);
}

TEST(StoreUnavailable, FileThatCannotBeOpenedIsLeftAlone) {
  testing::TempFolder folder;
  std::filesystem::create_directory(folder.Child("player.db"));  // not a file at all
  { std::ofstream(folder.Child("player.db/keep")) << "x"; }
  LogCapture log;
  std::string problem;
  auto store = KeyValueStore::Open(folder.path(), &problem);
  EXPECT_FALSE(store->healthy());
  EXPECT_NE(problem, "");
  EXPECT_TRUE(log.Contains("cannot use " + folder.Child("player.db")));
  EXPECT_TRUE(std::filesystem::exists(folder.Child("player.db/keep")));
  // player.db is still the single entry: a path that cannot be opened is not treated as damage, so
  // nothing is set aside and no new save is made next to it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), std::filesystem::directory_iterator()),
            1);
}

// A save the game can read but not write: kept as it was on disk, loaded for this
// session, and the player told that new progress will not be kept.
struct ReadOnlyCase {
  const char* name;
  KeyValueStore::Access access;
  bool writerStillOpen;    // the last commits are still in the -wal (as a killed game leaves it)
  bool walCannotBeOpened;  // the companion log is no file the store could write
  const char* subfolder;   // the data folder inside the temporary one
};

TEST(StoreReadOnly, ASaveThatCannotBeWrittenIsLoadedAndThePlayerIsTold) {
  // The last row's folder name is full of characters that mean something in a file URI: "?" starts
  // a query, "#" a fragment, and "%41" stands for "A". Passed on unescaped, the name would lead to
  // a different file or change how it is opened.
  const ReadOnlyCase cases[] = {
      {"read-only access", KeyValueStore::Access::ReadOnly, false, false, "data"},
      {"read-only access, last commits in the log", KeyValueStore::Access::ReadOnly, true, false, "data"},
      {"the log cannot be written", KeyValueStore::Access::ReadWrite, false, true, "data"},
      {"a folder name that reads as a query", KeyValueStore::Access::ReadWrite, false, true, "a?mode=rw#%41 b"},
  };
  for (const ReadOnlyCase& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempFolder temp;
    const std::filesystem::path folder = temp.Child(c.subfolder);
    auto writer = KeyValueStore::Open(folder);
    writer->SetInt("diamond", 120);
    writer->SetString("ExchangeRecord0", "2026/01/01 00:00:00-Paypal-200-Pending-3");
    writer->SetFloat("paypal", 12.5f);
    // The game holds its save locked while it runs: what a killed one leaves is its copy.
    const std::filesystem::path opened =
        c.writerStillOpen ? std::filesystem::path(temp.Child("left-by-a-killed-game")) : folder;
    // The copy is taken while the writer is still open, so its last commits can still be in the
    // log file. The writer's lock does not cover the copy, so Open can read it.
    if (c.writerStillOpen) testing::CopySave(folder.string(), opened.string());
    else writer.reset();
    // A folder under the log's name cannot be opened as a file, which stops SQLite from writing
    // without any change to file permissions.
    if (c.walCannotBeOpened) std::filesystem::create_directory(folder / "player.db-wal");

    LogCapture log;
    std::string problem;
    auto store = KeyValueStore::Open(opened, &problem, c.access);
    EXPECT_NE(problem.find("saved progress was loaded"), std::string::npos) << problem;
    EXPECT_NE(problem.find("will be lost when the game closes"), std::string::npos) << problem;
    EXPECT_FALSE(store->healthy());
    EXPECT_TRUE(log.Contains("its saved progress is loaded and new progress is kept in memory only"));
    EXPECT_EQ(store->GetInt("diamond"), 120);
    EXPECT_EQ(store->GetString("ExchangeRecord0"), "2026/01/01 00:00:00-Paypal-200-Pending-3");
    EXPECT_EQ(store->GetFloat("paypal"), 12.5f);
    // This session plays on in memory, batches included...
    store->SetInt("diamond", 130);
    store->Batch([](KeyValueStore& s) {
      s.SetInt("level", 4);
      s.DeleteKey("paypal");
    });
    EXPECT_EQ(store->GetInt("diamond"), 130);
    EXPECT_EQ(store->GetInt("level"), 4);
    EXPECT_FALSE(store->HasKey("paypal"));
    store.reset();
    // Already null unless the writer was left open; in that case its lock has to go before the
    // folder is opened below.
    writer.reset();
    // ...and the save on disk is as it was.
    if (c.walCannotBeOpened) std::filesystem::remove(folder / "player.db-wal");
    auto after = KeyValueStore::Open(folder, &problem);
    EXPECT_EQ(problem, "");
    // "level" is missing and "paypal" is still there, so neither half of the batch made in memory
    // reached this save.
    EXPECT_EQ(after->Keys(), (std::vector<std::string>{"ExchangeRecord0", "diamond", "paypal"}));
    EXPECT_EQ(after->GetInt("diamond"), 120);
  }
}

TEST(StoreReadOnly, NoSaveToReadRunsInMemoryAndSaysProgressCannotBeSaved) {
  testing::TempFolder folder;
  std::string problem;
  // The folder does not exist and read-only access may not create it, so there is no earlier
  // progress to load and the message differs from that of a save that can be read.
  auto store = KeyValueStore::Open(folder.Child("absent"), &problem, KeyValueStore::Access::ReadOnly);
  EXPECT_NE(problem.find("cannot be saved"), std::string::npos) << problem;
  EXPECT_FALSE(store->healthy());
  EXPECT_FALSE(std::filesystem::exists(folder.Child("absent"))) << "read-only access creates nothing";
  store->SetInt("diamond", 3);
  EXPECT_EQ(store->GetInt("diamond"), 3);
}

// A second game on the same data folder (another window) is turned away at open: it reads
// nothing that may change under it and writes nothing the first would overwrite, and the
// player is told to close the other window. The first plays on undisturbed.
TEST(StoreLock, ASecondGameOnTheSameSaveIsTurnedAwayAndTheFirstPlaysOn) {
  // Both kinds of access are turned away: a reader would otherwise see values that the first game
  // may change at any moment.
  for (KeyValueStore::Access access : {KeyValueStore::Access::ReadWrite, KeyValueStore::Access::ReadOnly}) {
    SCOPED_TRACE(access == KeyValueStore::Access::ReadWrite ? "to play" : "to read");
    testing::TempFolder folder;
    auto first = KeyValueStore::Open(folder.path());
    first->SetInt("diamond", 120);
    EXPECT_FALSE(first->heldByAnotherGame());

    LogCapture log;
    std::string problem;
    auto second = KeyValueStore::Open(folder.path(), &problem, access);
    EXPECT_TRUE(second->heldByAnotherGame());
    EXPECT_NE(problem.find("in use by another window of the game"), std::string::npos) << problem;
    EXPECT_TRUE(log.Contains("is in use by another game"));
    // The second store starts empty and does not show the first one's 120, so it cannot be
    // mistaken for the real save.
    EXPECT_EQ(second->Keys(), std::vector<std::string>{});
    // Goes to the second store's memory only; had it reached the file, the last check would find
    // 5.
    second->SetInt("diamond", 5);

    first->SetInt("diamond", 130);
    EXPECT_TRUE(first->healthy());
    // The second store closes after the first one wrote 130, so a late write at its close would
    // show in the value read below.
    second.reset();
    first.reset();
    auto after = KeyValueStore::Open(folder.path(), &problem);
    EXPECT_EQ(problem, "");
    // Closing the first store released the lock, so the same folder opens normally again.
    EXPECT_FALSE(after->heldByAnotherGame());
    EXPECT_EQ(after->GetInt("diamond"), 130);
  }
}

}  // namespace
}  // namespace dg
