#pragma once
// The per-install key/value store that all of the player's state is written through:
// balances, boost charges, level, time stamps, withdrawal records.
//
// Every set is on disk when the call returns: a crash of the game process loses nothing
// that a call had reported stored. A Batch commits several sets as one. A damaged store is
// never overwritten: it is set aside under a dated name and a fresh one is started.
//
// Main thread only by design; a call from another thread is serialised, never a crash.
//
// Every commit to the file is told at debug level, so that what the store acknowledged can
// be checked from outside the process (scripts/crashloop): "store: commit N begins {…}"
// before it, with every key it changes and its value ("i:12", "f:0.5", "s:text"; null when
// deleted), then "store: commit N done" once it is durable, or "store: commit N undone" when
// it failed and nothing of it was kept. N counts the commits of this store from 1.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace dg {

class KeyValueStore {
 public:
  // The store's file inside the data folder.
  static constexpr const char* kFileName = "player.db";

  enum class Access {
    ReadWrite,  // the game's store
    ReadOnly,   // read the save and never write to it (as for a folder that is read only)
  };

  // Opens or creates <folder>/player.db (creating the folder if missing). A file that
  // cannot be read, fails its integrity check or was written by a newer game is moved to
  // "player.db.damaged-YYYYMMDD-HHMMSS" (UTC, with its -wal/-shm beside it), an error
  // naming the path and the reason is logged, *problem gets a sentence to show the
  // player, and a fresh store is started. A sound file that cannot be written (its folder
  // is read only) is still read: its values are there, this session's writes are kept in
  // memory, healthy() is false and *problem tells the player that new progress will not
  // be kept. Access::ReadOnly opens any save that way. When no file can be kept at all
  // (the folder cannot be created, the damaged file cannot be moved) the store runs in
  // memory, healthy() is false and *problem says so. Never returns null. *problem is
  // cleared when all is well.
  static std::unique_ptr<KeyValueStore> Open(const std::string& folder, std::string* problem = nullptr,
                                             Access access = Access::ReadWrite);
  ~KeyValueStore();
  KeyValueStore(const KeyValueStore&) = delete;
  KeyValueStore& operator=(const KeyValueStore&) = delete;

  // Reads give `def` when the key is absent or holds a value of another type.
  int GetInt(const std::string& key, int def = 0) const;
  float GetFloat(const std::string& key, float def = 0.0f) const;
  std::string GetString(const std::string& key, std::string def = {}) const;
  bool HasKey(const std::string& key) const;
  // All keys, sorted.
  std::vector<std::string> Keys() const;
  // The stored value as text whatever its type: ints and floats in plain decimal
  // ("12.5"), text as it is; nullopt when absent.
  std::optional<std::string> GetAsText(const std::string& key) const;

  // Writes replace the key's value and type and are durable when they return. A write
  // that fails (disk full, I/O error) is logged with its key, leaves the stored value as
  // it was and makes healthy() false.
  void SetInt(const std::string& key, int value);
  void SetFloat(const std::string& key, float value);
  void SetString(const std::string& key, const std::string& value);
  void DeleteKey(const std::string& key);

  // Runs body; every write it makes commits as one when it returns (a nested Batch joins
  // the one around it and is all-or-nothing within it). Reads inside see the batch's
  // writes. If body throws, its writes are rolled back and the exception rethrown; if a
  // write inside fails, the whole batch is rolled back and logged.
  void Batch(const std::function<void(KeyValueStore&)>& body);

  // False when a write has failed since opening or the store runs in memory.
  bool healthy() const;
  // The file's path; empty when the store runs in memory.
  std::string path() const;

 private:
  struct Impl;
  explicit KeyValueStore(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace dg
