// The player's save as the store finds it on disk: a real save (player.db, and the -wal a
// killed game leaves), with bytes of either file changed or cut off. Opened, written,
// closed and opened again through KeyValueStore::Open, it must never crash, and:
//  - what the store acknowledged (a write while it reported itself healthy, on a file) is
//    read back at the next opening, or that opening set the file aside and says so;
//  - a save that opened without a notice takes writes (the folder here always can);
//  - a file it refused (set aside) is kept beside the fresh one, and the player is told.
//
// Input: a flag byte (even: the save was closed; odd: the game was killed with its last
// commits in the -wal), then changes of four bytes each: what (0: flip bits of the file,
// 1: flip bits of the -wal, 2: cut the file, 3: cut the -wal), a position (two bytes, big
// endian, taken modulo the size) and the bits to flip.
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "fuzz_support.h"
#include "platform/drivers/store/key_value_store.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using dg::KeyValueStore;

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

struct Save {
  std::string file, wal;
};

// A save as the game writes it: balances, a level, withdrawal records, and enough rows to
// fill more than one page.
void Play(KeyValueStore& store) {
  store.SetInt("diamond", 1250);
  store.SetFloat("paypal", 199.5f);
  store.SetInt("curlevel", 7);
  store.Batch([](KeyValueStore& s) {
    s.SetInt("ExchangeRecord", 2);
    s.SetString("ExchangeRecord0", "2026/01/01 00:00:00-Paypal-200-Pending-3");
    s.SetString("ExchangeRecord1", "2026/01/02 10:00:00-Amazon-50-Success-0");
  });
  for (int n = 0; n < 40; ++n) store.SetString("Level" + std::to_string(n), std::string(60, 'a' + n % 26));
}

// The two saves every input starts from, made once by the store itself.
const Save& BaseSave(bool killed) {
  static const std::array<Save, 2> saves = [] {
    dg::testing::TempFolder closed("dg-fuzz-save"), left("dg-fuzz-save");
    Save made[2];
    {
      auto store = KeyValueStore::Open(closed.path());
      Play(*store);
    }
    made[0] = {ReadBytes(closed.Child("player.db")), ""};
    auto store = KeyValueStore::Open(left.path());
    Play(*store);
    // What a killed game leaves: the files as they are while it still has them open.
    dg::testing::CopySave(left.path(), closed.Child("copy"));
    made[1] = {ReadBytes(closed.Child("copy/player.db")), ReadBytes(closed.Child("copy/player.db-wal"))};
    return std::array<Save, 2>{made[0], made[1]};
  }();
  return saves[killed ? 1 : 0];
}

void Change(Save& save, uint8_t what, size_t position, uint8_t bits) {
  std::string& bytes = what % 2 == 0 ? save.file : save.wal;
  if (bytes.empty()) return;
  position %= bytes.size();
  if (what < 2) bytes[position] = static_cast<char>(bytes[position] ^ (bits ? bits : 1));
  else bytes.resize(position);
}

// Files set aside in the folder.
int SetAside(const fs::path& folder) {
  std::error_code ec;
  int count = 0;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    const bool companion = name.ends_with("-wal") || name.ends_with("-shm") || name.ends_with("-journal");
    if (name.rfind("player.db.damaged-", 0) == 0 && !companion) ++count;
  }
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (dg::fuzz::QuietLog(), true);
  (void)quiet;
  // One folder for the whole run, emptied for every input; in memory where the system has
  // a memory file system, as file writes would cost a run most of its speed.
  static const bool inMemory = access("/dev/shm", W_OK) == 0 && setenv("TMPDIR", "/dev/shm", 1) == 0;
  (void)inMemory;
  static const dg::testing::TempFolder folder("dg-fuzz-save");
  if (size == 0) return 0;
  Save save = BaseSave(data[0] % 2 == 1);
  for (size_t at = 1; at + 4 <= size; at += 4)
    Change(save, data[at] % 4, static_cast<size_t>(data[at + 1]) << 8 | data[at + 2], data[at + 3]);

  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder.path(), ec)) fs::remove_all(entry.path(), ec);
  const fs::path dir = folder.path();
  WriteBytes(dir / "player.db", save.file);
  if (!save.wal.empty()) WriteBytes(dir / "player.db-wal", save.wal);

  std::string problem;
  auto store = KeyValueStore::Open(dir.string(), &problem);
  dg::fuzz::Require(store != nullptr, "the store always opens");
  dg::fuzz::Require(SetAside(dir) == 0 || !problem.empty(), "a save set aside is told to the player");
  // The player plays on: one write, one batch.
  store->SetInt("diamond", 4321);
  store->Batch([](KeyValueStore& s) {
    s.SetString("ExchangeRecord0", "2026/01/03 00:00:00-Paypal-300-Pending-0");
    s.SetInt("curlevel", 8);
  });
  const bool acknowledged = store->healthy() && !store->path().empty();
  // The device here always takes writes: a save that opened without a word to the player
  // and then refuses them would promise the player a save that never comes.
  dg::fuzz::Require(!problem.empty() || acknowledged, "a save that opened without a notice takes writes");
  store.reset();

  const int asideBefore = SetAside(dir);
  store = KeyValueStore::Open(dir.string(), &problem);
  dg::fuzz::Require(store != nullptr, "the store always opens again");
  if (!acknowledged) return 0;
  const bool readBack = store->GetInt("diamond") == 4321 && store->GetInt("curlevel") == 8 &&
                        store->GetString("ExchangeRecord0") == "2026/01/03 00:00:00-Paypal-300-Pending-0";
  dg::fuzz::Require(readBack || (SetAside(dir) > asideBefore && !problem.empty()),
                    "what the store acknowledged is read back, or the file is set aside and the player told");
  return 0;
}
