#pragma once
// The per-install key/value store that all of the player's state is written through:
// balances, boost charges, level, time stamps, withdrawal records.
//
// Every set is on disk when the call returns: a crash of the game process loses nothing
// that a call had reported stored. A Batch commits several sets as one. A damaged store is
// never overwritten: it is set aside under a dated name and a fresh one is started.
//
// When the file refuses a write (the device is full, fails, or turned read only) the
// session keeps the change and the game plays on: whole sets and whole batches wait in
// memory and are written, all of them as one, before the next write and at close, so the
// file only ever holds complete changes, and what the player did while it refused is kept
// once it takes writes again. The player is told once per outage (TakeNotice).
//
// The file is locked for this game alone while it is open: a second game on the same
// data folder is turned away (heldByAnotherGame) instead of reading or writing under it.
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
  // player, and a fresh store is started. A file whose own header forbids writing it is
  // read first: its progress goes into the fresh store, and *problem says it was moved. A
  // sound file that cannot be written (its folder
  // is read only) is still read: its values are there, this session's writes are kept in
  // memory, healthy() is false and *problem tells the player that new progress will not
  // be kept. Access::ReadOnly opens any save that way. When no file can be kept at all
  // (the folder cannot be created, the damaged file cannot be moved) the store runs in
  // memory, healthy() is false and *problem says so. When another game has the file open,
  // it is neither read nor written: the store runs in memory, heldByAnotherGame() is true
  // and *problem says to close the other window. Never returns null. *problem is
  // cleared when all is well.
  // Keys whose values are the player's own (an e-mail address): from now on the commit lines
  // of every store in the process name their values by a digest, never the value itself, so
  // a log handed over with a bug report does not carry them.
  static void KeepValueOutOfLog(const std::string& key);
  // A value as the commit lines show it: its typed text ("s:text"), or for a key kept out of
  // the log "h:" and sixteen hexadecimal digits of a digest of that text.
  static std::string AsLogged(const std::string& key, const std::string& typedText);

  static std::unique_ptr<KeyValueStore> Open(const std::string& folder, std::string* problem = nullptr,
                                             Access access = Access::ReadWrite);
  ~KeyValueStore();
  KeyValueStore(const KeyValueStore&) = delete;
  KeyValueStore& operator=(const KeyValueStore&) = delete;

  // Reads give `def` when the key is absent or holds a value of another type.
  int GetInt(const std::string& key, int def = 0) const;
  float GetFloat(const std::string& key, float def = 0.0f) const;
  std::string GetString(const std::string& key, const std::string& def = {}) const;
  bool HasKey(const std::string& key) const;
  // All keys, sorted.
  std::vector<std::string> Keys() const;
  // The stored value as text whatever its type: ints and floats in plain decimal
  // ("12.5"), text as it is; nullopt when absent.
  std::optional<std::string> GetAsText(const std::string& key) const;

  // Writes replace the key's value and type and are durable when they return. A write
  // that the file refuses (disk full, I/O error, read only) is logged with its key; reads
  // give the new value, the file keeps the old one until it takes what waits, and
  // healthy() is false meanwhile.
  void SetInt(const std::string& key, int value);
  void SetFloat(const std::string& key, float value);
  void SetString(const std::string& key, const std::string& value);
  void DeleteKey(const std::string& key);

  // Runs body; every write it makes commits as one when it returns (a nested Batch joins
  // the one around it and is all-or-nothing within it). Reads inside see the batch's
  // writes. If body throws, its writes are rolled back and the exception rethrown; if a
  // write inside fails, the file gets none of the batch now and all of it later, as one.
  void Batch(const std::function<void(KeyValueStore&)>& body);

  // Writes what waits for the file, if it takes it now; true when nothing waits. Every
  // write and the close do this first; a game that may go a while without writing calls
  // it now and then, so progress is saved soon after the device has room again.
  bool SaveWaiting();

  // False while changes wait for the file to take them, and when the store runs in memory.
  bool healthy() const;
  // True when another game held the file at open (the store then runs in memory).
  bool heldByAnotherGame() const;
  // The sentence for the player when the file has started refusing writes during this
  // session, once per outage; empty otherwise, and once writes work again before it was taken.
  std::string TakeNotice();
  // The file's path; empty when the store runs in memory.
  std::string path() const;

 private:
  struct Impl;
  explicit KeyValueStore(std::unique_ptr<Impl> impl);
  // For a save whose own header forbids writing it: its progress is written into a new
  // save built beside it, the old file is set aside and the new one takes its name. The
  // store on the new save, or nullptr when the old file is left as it was.
  static std::unique_ptr<KeyValueStore> MoveIntoANewSave(const std::string& file, const std::string& why,
                                                         std::string* problem);
  std::unique_ptr<Impl> impl_;
};

}  // namespace dg
