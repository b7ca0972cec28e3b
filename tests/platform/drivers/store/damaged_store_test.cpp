/*
 * Spoils a SQLite save on disk, opens it through KeyValueStore::Open and checks what the player
 * keeps, what is set aside and what the log says. The damage is done behind the store's back, by
 * raw byte writes, resizing, renaming or SQL run straight on player.db, while no store has the
 * file open. Where the name of the set-aside file is checked, a ManualWallClock is installed
 * before Open, because that name carries the wall time to the second. Several tests then close the
 * store and open the folder again to show that the repair lasts and is not reported twice.
 */
#include "platform/drivers/store/key_value_store.h"

#include "platform/log/log.h"
#include "platform/time/wall_clock.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace dg {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, not an error. Comparing the result with
// expected bytes that are not empty therefore also proves that the file exists.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // istreambuf_iterator hands over raw characters, so NUL bytes and whitespace survive; the empty
  // braces build the end-of-stream iterator.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before a store can open it.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Fills the string from a xorshift generator with a fixed seed, so equal sizes give equal bytes on
// every call. SecondDamageInTheSameSecondGetsItsOwnName relies on that when it calls Garbage(4096)
// again for the expected content.
std::string Garbage(size_t size) {
  std::string bytes(size, '\0');
  // The state must not start at zero: xorshift maps zero to zero, and the result would be all NUL
  // bytes.
  uint32_t x = 2463534242u;
  for (char& c : bytes) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    c = static_cast<char>(x);
  }
  return bytes;
}

// A real store holding `keys` text values, closed again.
void MakeStore(const std::string& folder, int keys) {
  auto store = KeyValueStore::Open(folder);
  // One batch makes all the keys a single commit instead of one commit per key, which counts when
  // a case asks for 3000. Those come to at least 300,000 bytes of values, far past the 16,384
  // bytes that the overwritten_page case reaches into.
  store->Batch([&](KeyValueStore& s) {
    for (int n = 0; n < keys; ++n) s.SetString("key" + std::to_string(n), std::string(100, 'v'));
  });
}

// Edits the database without going through KeyValueStore, for states the store's own setters do
// not produce. Call it while no store is open on the file, since an open store keeps it locked.
void RunSql(const std::string& file, const char* sql) {
  sqlite3* db = nullptr;
  // A failing ASSERT leaves this helper only, and needs it to return void; the calling test
  // carries on with the failure recorded.
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

struct DamageCase {
  const char* name;
  std::function<void(const std::string& folder)> damage;
  const char* reason;  // part of the logged reason
};

class DamagedStoreTest : public ::testing::TestWithParam<DamageCase> {
 protected:
  void SetUp() override { clock::SetWall(&clock_); }
  // Takes the pointer to clock_ back before the fixture is destroyed, so no later test reads the
  // time from a dead object.
  void TearDown() override { clock::SetWall(nullptr); }

  ManualWallClock clock_{1772600767000};  // 2026-03-04 05:06:07 UTC
  testing::TempFolder folder_;
};

TEST_P(DamagedStoreTest, IsMovedAsideLoggedAndReplacedByAFreshStore) {
  const std::string file = folder_.Child("player.db");
  // The suffix is the pinned UTC time as date and time of day: 2026-03-04 05:06:07 gives
  // 20260304-050607.
  const std::string aside = file + ".damaged-20260304-050607";
  GetParam().damage(folder_.path());
  // Read after the damage and before Open, since Open moves the file away and puts a fresh one
  // under the same name.
  const std::string before = ReadBytes(file);
  const bool hadWal = fs::exists(file + "-wal");
  const std::string walBefore = hadWal ? ReadBytes(file + "-wal") : "";

  LogCapture log;
  std::string problem;
  auto store = KeyValueStore::Open(folder_.path(), &problem);

  EXPECT_NE(problem, "");
  EXPECT_TRUE(store->healthy());
  EXPECT_TRUE(store->Keys().empty());
  EXPECT_EQ(ReadBytes(aside), before) << "the damaged file is kept byte for byte";
  if (hadWal) {
    // SQLite finds a log by the database's name plus "-wal", so the log has to move under the new
    // name for the pair to stay together.
    EXPECT_EQ(ReadBytes(aside + "-wal"), walBefore);
  }
  EXPECT_EQ(log.Count("store: " + file + " is damaged ("), 1);
  EXPECT_TRUE(log.Contains("moved it to " + aside)) << ::testing::PrintToString(log.Lines());
  EXPECT_TRUE(log.Contains(GetParam().reason)) << ::testing::PrintToString(log.Lines());

  // The fresh store works and stays fresh on the next start.
  store->SetInt("diamond", 10);
  // The store must be closed before the next Open, which would otherwise find the save locked.
  store.reset();
  store = KeyValueStore::Open(folder_.path(), &problem);
  // problem still held the first Open's text, so this also shows that a clean Open empties it.
  EXPECT_EQ(problem, "");
  EXPECT_EQ(store->GetInt("diamond"), 10);
  EXPECT_EQ(ReadBytes(aside), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedStoreTest,
                         ::testing::Values(DamageCase{"garbage",
                                                      [](const std::string& folder) {
                                                        WriteBytes(folder + "/player.db", Garbage(8192));
                                                        WriteBytes(folder + "/player.db-wal", Garbage(4096));
                                                      },
                                                      "file is not a database"},
                                           DamageCase{"truncated",
                                                      [](const std::string& folder) {
                                                        MakeStore(folder, 3000);
                                                        // The cut leaves a good header at the front, but the
                                                        // pages in the second half are gone.
                                                        fs::resize_file(folder + "/player.db",
                                                                        fs::file_size(folder + "/player.db") / 2);
                                                      },
                                                      "database disk image is malformed"},
                                           DamageCase{"header_only",
                                                      [](const std::string& folder) {
                                                        MakeStore(folder, 10);
                                                        // SQLite's header is 100 bytes long, so 60 bytes end
                                                        // inside it, after the format string at its start.
                                                        fs::resize_file(folder + "/player.db", 60);
                                                      },
                                                      "its integrity check failed: database disk image is malformed"},
                                           DamageCase{"overwritten_page",
                                                      [](const std::string& folder) {
                                                        MakeStore(folder, 3000);
                                                        std::string bytes = ReadBytes(folder + "/player.db");
                                                        // Overwrites bytes 12288 to 16383 with the same
                                                        // number of bytes, so the file keeps its size and
                                                        // its header, and the expected reason is the
                                                        // integrity check.
                                                        bytes.replace(4096 * 3, 4096, Garbage(4096));
                                                        WriteBytes(folder + "/player.db", bytes);
                                                      },
                                                      "integrity check failed"},
                                           DamageCase{"newer_layout",
                                                      [](const std::string& folder) {
                                                        MakeStore(folder, 10);
                                                        // user_version is a header field SQLite leaves to
                                                        // the application. The database is sound here; it is
                                                        // set aside because its layout is newer than the
                                                        // store can read.
                                                        RunSql(folder + "/player.db", "PRAGMA user_version = 2");
                                                      },
                                                      "layout version 2, newer than this game knows (1)"},
                                           DamageCase{"missing_table",
                                                      [](const std::string& folder) {
                                                        MakeStore(folder, 10);
                                                        RunSql(folder + "/player.db", "DROP TABLE kv");
                                                      },
                                                      "kv table is missing"}),
                         [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

// One byte of the header (offset 18, the file format's write version) beyond what the
// library writes makes it open the file read only: every write of every session would
// fail. The save still reads, so its progress moves into a new save, the old file is set
// aside, and the player is told once.
TEST(WriteProtectedStore, ItsProgressMovesIntoANewSaveAndTheOldFileIsSetAside) {
  // SQLite itself writes 1 or 2 in this byte, so 3 is the first value beyond them and 0xff the
  // largest a byte holds.
  for (unsigned char writeVersion : {3, 0x42, 0xff}) {
    SCOPED_TRACE(static_cast<int>(writeVersion));
    ManualWallClock clock(1772600767000);
    clock::SetWall(&clock);
    testing::TempFolder folder;
    const std::string file = folder.Child("player.db");
    {
      auto store = KeyValueStore::Open(folder.path());
      store->SetInt("diamond", 120);
      store->SetFloat("paypal", 199.5f);
      store->SetString("ExchangeRecord0", "2026/01/01 00:00:00-Paypal-200-Pending-3");
    }
    std::string bytes = ReadBytes(file);
    // Guards the index below, as ReadBytes gives an empty string for a file it cannot read.
    ASSERT_GT(bytes.size(), 18u);
    bytes[18] = static_cast<char>(writeVersion);
    WriteBytes(file, bytes);

    LogCapture log;
    std::string problem;
    auto store = KeyValueStore::Open(folder.path(), &problem);
    EXPECT_NE(problem.find("moved it into a new save"), std::string::npos) << problem;
    EXPECT_TRUE(store->healthy());
    EXPECT_EQ(store->GetInt("diamond"), 120);
    EXPECT_EQ(store->GetFloat("paypal"), 199.5f);
    EXPECT_EQ(store->GetString("ExchangeRecord0"), "2026/01/01 00:00:00-Paypal-200-Pending-3");
    EXPECT_EQ(ReadBytes(file + ".damaged-20260304-050607"), bytes) << "the old file is kept byte for byte";
    EXPECT_TRUE(log.Contains("moved its 3 keys into a new save")) << ::testing::PrintToString(log.Lines());

    // The new save takes writes, tells of no outage, and keeps them.
    store->SetInt("diamond", 130);
    EXPECT_TRUE(store->healthy());
    EXPECT_EQ(store->TakeNotice(), "");
    store.reset();
    store = KeyValueStore::Open(folder.path(), &problem);
    EXPECT_EQ(problem, "") << "told once";
    EXPECT_EQ(store->GetInt("diamond"), 130);
    EXPECT_EQ(store->GetFloat("paypal"), 199.5f);
    EXPECT_FALSE(fs::exists(file + ".moving"));
    clock::SetWall(nullptr);
  }
}

// A kill while the progress moves leaves one whole save: before the old file is set aside
// it is still the save (and is moved again); after, the new one is.
TEST(WriteProtectedStore, AMoveCutShortLeavesOneWholeSave) {
  testing::TempFolder folder;
  const std::string file = folder.Child("player.db");
  {
    auto store = KeyValueStore::Open(folder.path());
    store->SetInt("diamond", 77);
  }
  // Cut short after the old file was set aside: only the new one, under its building name.
  fs::rename(file, file + ".moving");
  std::string problem;
  auto store = KeyValueStore::Open(folder.path(), &problem);
  // Finishing a move that was cut short is not a problem to report: the new save was already
  // whole.
  EXPECT_EQ(problem, "");
  EXPECT_EQ(store->GetInt("diamond"), 77);
  store.reset();
  EXPECT_FALSE(fs::exists(file + ".moving"));
  // Cut short before: the old save and a half-built new one; the old one is the save.
  WriteBytes(file + ".moving", "half of a save");
  // With player.db present, the file under the building name is dropped whatever it holds; taking
  // it for the save would lose the 77.
  store = KeyValueStore::Open(folder.path(), &problem);
  EXPECT_EQ(problem, "");
  EXPECT_EQ(store->GetInt("diamond"), 77);
  EXPECT_FALSE(fs::exists(file + ".moving"));
}

TEST(DamagedStore, SecondDamageInTheSameSecondGetsItsOwnName) {
  ManualWallClock clock(1772600767000);
  clock::SetWall(&clock);
  testing::TempFolder folder;
  const std::string file = folder.Child("player.db");
  const std::string first = file + ".damaged-20260304-050607";
  // Takes the plain name for the pinned second in advance, so Open has to choose another, here
  // with "-2" added, instead of overwriting the earlier copy.
  WriteBytes(first, "earlier damaged store");
  WriteBytes(file, Garbage(4096));

  std::string problem;
  auto store = KeyValueStore::Open(folder.path(), &problem);
  clock::SetWall(nullptr);
  EXPECT_NE(problem, "");
  EXPECT_EQ(ReadBytes(first), "earlier damaged store");
  EXPECT_EQ(ReadBytes(first + "-2"), Garbage(4096));
}

TEST(DamagedStore, OddRowIsReadAsAbsentAndKeptUntilWritten) {
  testing::TempFolder folder;
  MakeStore(folder.path(), 1);
  // Both rows are valid SQL but not valid values: 9 is no type the store knows, and 9999999999 is
  // beyond 2147483647, the largest int. Such rows do not condemn the database; Open reports no
  // problem and logs each key.
  RunSql(folder.Child("player.db"),
         "INSERT INTO kv VALUES('odd', 9, x'00'); INSERT INTO kv VALUES('big', 1, 9999999999)");
  LogCapture log;
  std::string problem;
  auto store = KeyValueStore::Open(folder.path(), &problem);
  EXPECT_EQ(problem, "");
  EXPECT_FALSE(store->HasKey("odd"));
  // The default comes back, not a number cut to 32 bits, which would be 1410065407.
  EXPECT_EQ(store->GetInt("big", -1), -1);
  EXPECT_EQ(store->GetString("key0"), std::string(100, 'v'));
  EXPECT_TRUE(log.Contains("key \"odd\" holds a value of unknown form (type 9)"));
  EXPECT_TRUE(log.Contains("key \"big\" holds a value of unknown form (type 1)"));
  store->SetInt("odd", 4);
  store.reset();
  store = KeyValueStore::Open(folder.path(), &problem);
  EXPECT_EQ(store->GetInt("odd"), 4);
}

}  // namespace
}  // namespace dg
