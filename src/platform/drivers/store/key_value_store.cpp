#include "platform/drivers/store/key_value_store.h"

#include "platform/locale/catalogue.h"
#include "platform/log/log.h"
#include "platform/drivers/store/damaged_store.h"
#include "platform/drivers/store/save_journal.h"
#include "platform/drivers/store/sqlite_statement.h"
#include "platform/drivers/store/store_schema.h"

#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace dg {

using store_detail::Exec;
using store_detail::QueryTexts;
using store_detail::Statement;
using store_detail::StoredType;

namespace {

const char* const kStartedAfresh =
    N_("Your saved progress could not be read, so the game has started afresh. "
       "The old save was kept on this device.");
const char* const kMovedToANewSave =
    N_("Your saved progress could not be written to any more, so the game has moved it into a new "
       "save. The old save was kept on this device.");
const char* const kCannotSave =
    N_("Your progress cannot be saved on this device right now and will be lost when the game "
       "closes.");
const char* const kReadOnly =
    N_("Your saved progress was loaded, but this device cannot save new progress right now: "
       "what you do from now on will be lost when the game closes.");
const char* const kDeviceFull =
    N_("Your device is full, so your progress is not being saved. Free some space and keep "
       "playing: the game saves your progress as soon as there is room.");
const char* const kCannotWriteNow =
    N_("Your progress cannot be saved on this device right now. Keep the game open: it saves "
       "your progress as soon as the device lets it.");
const char* const kInUse =
    N_("Your saved progress is in use by another window of the game. Close that window, then "
       "start the game again.");

struct Value {
  StoredType type = StoredType::Int;
  int32_t i = 0;
  float f = 0.0f;
  std::string s;

  bool SameAs(const Value& o) const {
    if (type != o.type) return false;
    switch (type) {
      case StoredType::Int: return i == o.i;
      case StoredType::Float: return std::bit_cast<uint32_t>(f) == std::bit_cast<uint32_t>(o.f);
      case StoredType::Text: return s == o.s;
    }
    return false;
  }
};

std::string FloatText(float f) {
  char buf[128];
  auto result = std::to_chars(buf, buf + sizeof buf, f, std::chars_format::fixed);
  return std::string(buf, result.ptr);
}

bool IsDamage(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

bool IsLocked(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// WriteProtected: the file reads, but its own header forbids writing it (a write version
// this game does not write): no later session could ever write it either.
enum class OpenStatus { Ok, Damaged, Unavailable, InUse, WriteProtected };

struct Attempt {
  OpenStatus status = OpenStatus::Ok;
  std::string reason;
};

Attempt Failed(int rc, const std::string& what) {
  if (IsLocked(rc)) return Attempt{OpenStatus::InUse, what};
  return Attempt{IsDamage(rc) ? OpenStatus::Damaged : OpenStatus::Unavailable, what};
}

std::string JoinKeys(const std::vector<std::string>& keys) {
  std::string out;
  for (size_t n = 0; n < keys.size() && n < 10; ++n) out += (n ? ", \"" : "\"") + keys[n] + "\"";
  if (keys.size() > 10) out += " and " + std::to_string(keys.size() - 10) + " more";
  return out;
}

using UndoFrame = std::unordered_map<std::string, std::optional<Value>>;
// Keys whose newest value (nullopt: deleted) is not in the file yet, sorted for the log.
using Waiting = std::map<std::string, std::optional<Value>>;

void AppendJsonText(std::string& out, std::string_view text) {
  out += '"';
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\u%04x", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  out += '"';
}

// One value as the commit lines write it: its type's letter, a colon, its text.
std::string TypedText(const Value& v) {
  switch (v.type) {
    case StoredType::Int: return "i:" + std::to_string(v.i);
    case StoredType::Float: return "f:" + FloatText(v.f);
    case StoredType::Text: return "s:" + v.s;
  }
  return {};
}

// A file: URI for `file` with `query`, its path escaped so that '?', '#' and '%' in a folder
// name stay part of the name.
std::string FileUri(const std::string& file, const char* query) {
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(file, ec);
  std::string uri = "file:";
  for (unsigned char c : (ec ? std::filesystem::path(file) : absolute).string()) {
    if (std::isalnum(c) || std::strchr("/-._~", c)) {
      uri += static_cast<char>(c);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      uri += hex;
    }
  }
  return uri + "?" + query;
}

// The file format's write version, byte 18 of a database file's header (1 and 2 are the
// versions the library writes); 0 when the file has no database header.
int HeaderWriteVersion(const std::string& file) {
  static constexpr char kMagic[] = "SQLite format 3";  // and its terminating zero: 16 bytes
  char header[19] = {};
  std::FILE* in = std::fopen(file.c_str(), "rb");
  if (!in) return 0;
  const size_t got = std::fread(header, 1, sizeof header, in);
  std::fclose(in);
  if (got != sizeof header || std::memcmp(header, kMagic, sizeof kMagic) != 0) return 0;
  return static_cast<unsigned char>(header[18]);
}

// A header that makes the library open the file read only whatever the device allows.
bool HeaderForbidsWriting(const std::string& file) { return HeaderWriteVersion(file) > 2; }

// The name a new save is built under while another's progress is moved into it.
std::string BuildingName(const std::string& file) { return file + ".moving"; }

void RemoveSave(const std::string& file) {
  std::error_code ignored;
  std::filesystem::remove(file + "-wal", ignored);
  std::filesystem::remove(file, ignored);
}

// Renames a save and its -wal, the -wal first: the main file's name marks the whole.
bool RenameSave(const std::string& from, const std::string& to, std::string* error) {
  std::error_code ec;
  if (std::filesystem::exists(from + "-wal", ec)) std::filesystem::rename(from + "-wal", to + "-wal", ec);
  if (!ec) std::filesystem::rename(from, to, ec);
  if (ec) *error = ec.message();
  return !ec;
}

// A save moved into a new file, killed after the old file was set aside and before the new
// one took its name: the new one is the save. Killed before the old file was set aside: the
// old one still is, and the half-built one goes.
void FinishAMoveCutShort(const std::string& file) {
  const std::string building = BuildingName(file);
  std::error_code ec;
  if (!std::filesystem::exists(building, ec)) return;
  if (std::filesystem::exists(file, ec)) {
    RemoveSave(building);
    return;
  }
  std::string error;
  if (RenameSave(building, file, &error))
    log::Warning("store: " + building + " holds the progress of a save that was being moved; it is now " + file);
  else log::Error("store: cannot rename " + building + " to " + file + ": " + error);
}

}  // namespace

struct KeyValueStore::Impl {
  // Every public call holds this; Batch holds it across its body, so a second thread
  // waits for the batch instead of joining it.
  mutable std::recursive_mutex mutex;
  sqlite3* db = nullptr;
  std::string path;          // empty in memory
  bool writeFailed = false;  // this session's writes never reach a file (read only, in memory)
  bool inUse = false;        // another game holds the file
  // What the session holds: the file, plus what waits to be written, plus an open batch.
  std::unordered_map<std::string, Value> values;
  Statement upsert, erase, savepoint, release, rollbackTo;
  // One frame per open Batch: the value each key had before the frame first touched it.
  std::vector<UndoFrame> frames;
  // A write of the open batch has failed: its writes from then on go to `values` only, and
  // when it ends the whole batch joins `waiting`, so the file gets all of it or none.
  bool batchFailed = false;
  // Whole sets and whole batches the file could not take, newest value per key. They are
  // written as one transaction before the next write, so the file only ever moves from
  // one complete change to another.
  Waiting waiting;
  // The sentence for the player about the current outage, until the game takes it.
  std::string notice;
  uint64_t commits = 0;  // numbers the commit lines

  ~Impl() {
    // A last try, so what waited is kept when the device had room again by the end.
    if (db && !waiting.empty() && frames.empty() && !WriteWaiting())
      log::Error("store: closing " + Where() + " with progress that could not be written: " + WaitingKeys());
    // close_v2 finishes closing once the cached statements are finalised just after.
    if (db) sqlite3_close_v2(db);
  }

  Attempt Connect(const std::string& file);
  Attempt ConnectReadOnly(const std::string& file);
  Attempt Check(bool inMemory, int* version);
  Attempt Prepare();
  Attempt Load();
  bool Write(const std::string& key, const Value& value);
  void Delete(const std::string& key);
  bool Change(const std::string& key, const Value* value, const char* what);
  bool Store(const std::string& key, const Value* value);
  bool WriteWaiting();
  bool CommitAll(const Waiting& changes);
  void OnWriteFailed(const std::string& what);
  std::string WaitingKeys() const {
    std::vector<std::string> keys;
    for (const auto& entry : waiting) keys.push_back(entry.first);
    return JoinKeys(keys);
  }
  void BeginFrame();
  void EndFrame(bool keep);
  void Restore(const UndoFrame& frame);
  static void Merge(UndoFrame&& inner, UndoFrame& outer);
  // The changes of a commit: each key with its new value, nullptr when deleted.
  using Changes = std::vector<std::pair<std::string, const Value*>>;
  uint64_t NextCommit();
  void TellCommitBegins(uint64_t commit, const Changes& changes);
  void TellCommitEnded(uint64_t commit, bool kept);

  const Value* Find(const std::string& key) const {
    auto it = values.find(key);
    return it == values.end() ? nullptr : &it->second;
  }
  std::string Where() const { return path.empty() ? std::string("the in-memory store") : path; }
};

namespace {

struct KeptOutOfLog {
  std::mutex mutex;
  std::unordered_set<std::string> keys;
};

KeptOutOfLog& TheKeptOutOfLog() {
  static KeptOutOfLog kept;
  return kept;
}

}  // namespace

void KeyValueStore::KeepValueOutOfLog(const std::string& key) {
  KeptOutOfLog& kept = TheKeptOutOfLog();
  std::lock_guard lock(kept.mutex);
  kept.keys.insert(key);
}

std::string KeyValueStore::AsLogged(const std::string& key, const std::string& typedText) {
  {
    KeptOutOfLog& kept = TheKeptOutOfLog();
    std::lock_guard lock(kept.mutex);
    if (!kept.keys.contains(key)) return typedText;
  }
  // FNV-1a: the same text gives the same digest in every process, so a checker can match
  // a commit line against the save without the line holding the value.
  uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : typedText) hash = (hash ^ c) * 1099511628211ull;
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return std::string("h:") + hex;
}

// Numbers every commit to the file; 0 (nothing is told, and the caller need not gather
// what it changes) when nobody reads the lines or the store runs in memory (nothing there
// is durable).
uint64_t KeyValueStore::Impl::NextCommit() {
  if (path.empty()) return 0;
  const uint64_t commit = ++commits;
  return log::WillKeep(LogLevel::Debug) ? commit : 0;
}

void KeyValueStore::Impl::TellCommitBegins(uint64_t commit, const Changes& changes) {
  if (!commit) return;
  std::string line = "store: commit " + std::to_string(commit) + " begins {";
  for (size_t n = 0; n < changes.size(); ++n) {
    if (n) line += ',';
    AppendJsonText(line, changes[n].first);
    line += ':';
    if (const Value* v = changes[n].second)
      AppendJsonText(line, KeyValueStore::AsLogged(changes[n].first, TypedText(*v)));
    else line += "null";
  }
  log::Debug(line + "}");
}

void KeyValueStore::Impl::TellCommitEnded(uint64_t commit, bool kept) {
  if (commit) log::Debug("store: commit " + std::to_string(commit) + (kept ? " done" : " undone"));
}

Attempt KeyValueStore::Impl::Connect(const std::string& file) {
  const bool inMemory = file == ":memory:";
  path = inMemory ? "" : file;
  int rc =
      sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) return Failed(rc, std::string("cannot open it: ") + sqlite3_errstr(rc));
  // No wait for a lock: only another game holds this file, and it holds it until it ends,
  // so the player is told at once instead of the game hanging.
  sqlite3_busy_timeout(db, 0);
  std::string error;
  if (!inMemory) {
    // The game is the save's only user: the file stays locked from the first read until it
    // is closed. That spares every write its lock calls (half of what a write costs) and
    // turns a second game on the same save away at open, before it can read or write.
    rc = Exec(db, "PRAGMA locking_mode=EXCLUSIVE", &error);
    if (rc != SQLITE_OK) return Failed(rc, "cannot lock it for this game alone: " + error);
  }
  // Until the file has passed its checks, closing must not fold the -wal into it or delete
  // the -wal: a file we refuse is set aside exactly as we found it.
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

  int version = 0;
  Attempt checked = Check(inMemory, &version);
  if (checked.status != OpenStatus::Ok) return checked;
  // Read only for a reason in the file itself, not for the device or its permissions: no
  // later session could write it either.
  if (!inMemory && sqlite3_db_readonly(db, "main") == 1 && HeaderForbidsWriting(file))
    return Attempt{OpenStatus::WriteProtected, "its header marks it as not to be written (file format write version " +
                                                   std::to_string(HeaderWriteVersion(file)) + ")"};

  if (!inMemory) {
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    std::string what;
    rc = store_detail::UseSaveJournal(db, path, &what, &error);
    if (rc != SQLITE_OK) return Failed(rc, what + ": " + error);
  }

  if (!store_detail::UpgradeSchema(db, version, &rc, &error)) {
    bool layout = (rc & 0xff) == SQLITE_ERROR;
    return Attempt{layout || IsDamage(rc) ? OpenStatus::Damaged : OpenStatus::Unavailable, error};
  }
  Attempt prepared = Prepare();
  if (prepared.status != OpenStatus::Ok) return prepared;
  return Load();
}

// The layout version, and for a file its integrity: a file we refuse is never read on.
Attempt KeyValueStore::Impl::Check(bool inMemory, int* version) {
  std::vector<std::string> rows;
  std::string error;
  int rc = QueryTexts(db, "PRAGMA user_version", &rows, &error);
  if (rc != SQLITE_OK || rows.empty()) return Failed(rc, "cannot read it: " + error);
  *version = std::atoi(rows[0].c_str());
  const int latest = store_detail::LatestSchemaVersion();
  if (*version > latest || *version < 0)
    return Attempt{OpenStatus::Damaged, "it has layout version " + std::to_string(*version) +
                                            ", newer than this game knows (" + std::to_string(latest) + ")"};
  if (!inMemory) {
    rows.clear();
    rc = QueryTexts(db, "PRAGMA integrity_check(5)", &rows, &error);
    if (rc != SQLITE_OK) return Failed(rc, "its integrity check failed: " + error);
    if (rows.size() != 1 || rows[0] != "ok") {
      std::string found;
      for (const std::string& r : rows) found += (found.empty() ? "" : "; ") + r;
      return Attempt{OpenStatus::Damaged, "its integrity check failed: " + found};
    }
  }
  return {};
}

// A file that cannot be written (its folder is read only): its values are read without
// writing anything beside it, and the store then runs in memory. Read-only mode reads the
// -wal too but needs its companions to exist or be creatable; when they cannot be, the
// file is read as it stands (nothing can have changed it since: nothing could write there).
Attempt KeyValueStore::Impl::ConnectReadOnly(const std::string& file) {
  Attempt a;
  for (const char* query : {"mode=ro", "immutable=1"}) {
    if (db) sqlite3_close_v2(db);
    db = nullptr;
    int rc = sqlite3_open_v2(FileUri(file, query).c_str(), &db,
                             SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
      a = Failed(rc, std::string("cannot open it to read: ") + sqlite3_errstr(rc));
      continue;
    }
    path = file;
    int version = 0;
    a = Check(false, &version);
    // Version 0 is a file that was created but never given its layout: nothing saved yet.
    if (a.status == OpenStatus::Ok && version > 0 && version < store_detail::LatestSchemaVersion())
      a = Attempt{OpenStatus::Unavailable,
                  "its layout version " + std::to_string(version) + " needs an update that cannot be written"};
    if (a.status == OpenStatus::Ok && version > 0) a = Load();
    if (a.status != OpenStatus::Unavailable) break;  // read, or damaged either way
  }
  if (db) sqlite3_close_v2(db);
  db = nullptr;
  if (a.status != OpenStatus::Ok) {
    values.clear();
    return a;
  }
  // The values read stay in the mirror; the writes of this session go to memory.
  Attempt memory = Connect(":memory:");
  writeFailed = true;  // nothing written from now on survives the process
  return memory;
}

Attempt KeyValueStore::Impl::Prepare() {
  std::string error;
  bool ok = upsert.Prepare(db,
                           "INSERT INTO kv(key, type, value) VALUES(?1, ?2, ?3) "
                           "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value",
                           &error) &&
            erase.Prepare(db, "DELETE FROM kv WHERE key = ?1", &error) &&
            savepoint.Prepare(db, "SAVEPOINT kv_batch", &error) && release.Prepare(db, "RELEASE kv_batch", &error) &&
            rollbackTo.Prepare(db, "ROLLBACK TO kv_batch", &error);
  if (!ok) return Attempt{OpenStatus::Damaged, "its kv table is missing or has another layout: " + error};
  return {};
}

Attempt KeyValueStore::Impl::Load() {
  Statement all;
  std::string error;
  if (!all.Prepare(db, "SELECT key, type, value FROM kv", &error))
    return Attempt{OpenStatus::Damaged, "its kv table cannot be read: " + error};
  int rc;
  while ((rc = sqlite3_step(all.get())) == SQLITE_ROW) {
    sqlite3_stmt* row = all.get();
    std::string key(reinterpret_cast<const char*>(sqlite3_column_text(row, 0)),
                    static_cast<size_t>(sqlite3_column_bytes(row, 0)));
    const int tag = sqlite3_column_int(row, 1);
    const int kind = sqlite3_column_type(row, 2);
    Value v;
    bool fits = false;
    if (tag == static_cast<int>(StoredType::Int) && kind == SQLITE_INTEGER) {
      sqlite3_int64 n = sqlite3_column_int64(row, 2);
      fits = n >= INT32_MIN && n <= INT32_MAX;
      v = Value{StoredType::Int, static_cast<int32_t>(n), 0.0f, {}};
    } else if (tag == static_cast<int>(StoredType::Float) && kind == SQLITE_FLOAT) {
      fits = true;
      v = Value{StoredType::Float, 0, static_cast<float>(sqlite3_column_double(row, 2)), {}};
    } else if (tag == static_cast<int>(StoredType::Text) && kind == SQLITE_TEXT) {
      fits = true;
      v = Value{StoredType::Text, 0, 0.0f,
                std::string(reinterpret_cast<const char*>(sqlite3_column_text(row, 2)),
                            static_cast<size_t>(sqlite3_column_bytes(row, 2)))};
    }
    if (!fits) {
      // Kept in the file untouched; the game reads the key as absent until it writes it.
      log::Warning("store: " + path + " key \"" + key + "\" holds a value of unknown form (type " +
                   std::to_string(tag) + "); it is read as absent");
      continue;
    }
    values.emplace(std::move(key), std::move(v));
  }
  if (rc != SQLITE_DONE) return Failed(rc, std::string("its kv table cannot be read: ") + sqlite3_errmsg(db));
  return {};
}

// The file refused a change: the session keeps it (it joins what waits) and the file keeps
// its last complete state. The first failure of an outage is logged as an error and gives
// the player's notice; the retries after it are logged quietly.
void KeyValueStore::Impl::OnWriteFailed(const std::string& what) {
  const bool first = waiting.empty() && !batchFailed;
  const int rc = sqlite3_extended_errcode(db);
  const std::string line = "store: could not " + what + " in " + Where() + ": " + sqlite3_errmsg(db);
  if (first) {
    log::Error(line + "; progress is kept in memory and written as soon as the file takes it");
    notice = (rc & 0xff) == SQLITE_FULL ? kDeviceFull : kCannotWriteNow;
  } else {
    log::Debug(line);
  }
  if (!frames.empty()) {
    batchFailed = true;  // the batch waits as a whole when it ends
  } else if (!sqlite3_get_autocommit(db)) {
    Exec(db, "ROLLBACK", nullptr);
  }
}

bool KeyValueStore::Impl::Store(const std::string& key, const Value* value) {
  if (!value) {
    sqlite3_bind_text(erase.get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    return erase.RunOnce() == SQLITE_DONE;
  }
  sqlite3_stmt* st = upsert.get();
  sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  sqlite3_bind_int(st, 2, static_cast<int>(value->type));
  switch (value->type) {
    case StoredType::Int: sqlite3_bind_int(st, 3, value->i); break;
    case StoredType::Float: sqlite3_bind_double(st, 3, value->f); break;
    case StoredType::Text:
      sqlite3_bind_text(st, 3, value->s.data(), static_cast<int>(value->s.size()), SQLITE_STATIC);
      break;
  }
  return upsert.RunOnce() == SQLITE_DONE;
}

// Writes `changes` to the file as one transaction, told in the commit lines; false, with
// nothing of it kept in the file, when the file refuses it.
bool KeyValueStore::Impl::CommitAll(const Waiting& changes) {
  const uint64_t commit = NextCommit();
  if (commit) {
    Changes told;
    for (const auto& [key, value] : changes) told.emplace_back(key, value ? &*value : nullptr);
    TellCommitBegins(commit, told);
  }
  bool ok = savepoint.RunOnce() == SQLITE_DONE;
  for (auto it = changes.begin(); ok && it != changes.end(); ++it)
    ok = Store(it->first, it->second ? &*it->second : nullptr);
  ok = ok && release.RunOnce() == SQLITE_DONE;
  TellCommitEnded(commit, ok);
  if (!ok && !sqlite3_get_autocommit(db)) Exec(db, "ROLLBACK", nullptr);
  return ok;
}

// Writes all that waits as one transaction; true when nothing waits any more.
bool KeyValueStore::Impl::WriteWaiting() {
  if (waiting.empty()) return true;
  if (!CommitAll(waiting)) return false;
  log::Info("store: " + Where() + " takes writes again; saved the progress that waited: " + WaitingKeys());
  waiting.clear();
  notice.clear();  // nothing was lost, so a notice the player has not seen yet is dropped
  return true;
}

// Sets (value) or deletes (nullptr) the key for the session and, when it can, in the file.
// Outside a batch a change goes to the file after what waits, never before it, so the
// file takes changes in the order they were made.
bool KeyValueStore::Impl::Change(const std::string& key, const Value* value, const char* what) {
  const bool inBatch = !frames.empty();
  bool stored = false;
  if (batchFailed || (!inBatch && !WriteWaiting())) {
    stored = false;  // the outage goes on; the change waits with the rest
  } else {
    // Outside a batch the write is a commit of its own.
    const uint64_t commit = inBatch ? 0 : NextCommit();
    if (commit) TellCommitBegins(commit, {{key, value}});
    stored = Store(key, value);
    TellCommitEnded(commit, stored);
    if (!stored) OnWriteFailed(std::string(what) + " key \"" + key + "\"");
  }
  auto it = values.find(key);
  if (inBatch) frames.back().try_emplace(key, it == values.end() ? std::nullopt : std::optional<Value>(it->second));
  if (value) values[key] = *value;
  else if (it != values.end()) values.erase(it);
  if (!stored && !inBatch) waiting[key] = value ? std::optional<Value>(*value) : std::nullopt;
  return stored;
}

bool KeyValueStore::Impl::Write(const std::string& key, const Value& value) {
  const Value* old = Find(key);
  if (old && old->SameAs(value)) return true;  // already held
  return Change(key, &value, "write");
}

// Also when the session does not hold the key: the file may hold it in a form it does not read.
void KeyValueStore::Impl::Delete(const std::string& key) { Change(key, nullptr, "delete"); }

void KeyValueStore::Impl::BeginFrame() {
  if (frames.empty()) {
    // What waits goes first and on its own: the body of this batch may still throw.
    batchFailed = !WriteWaiting();
  }
  if (!batchFailed && savepoint.RunOnce() != SQLITE_DONE) {
    frames.emplace_back();
    OnWriteFailed("start a batch");
    return;
  }
  frames.emplace_back();
}

void KeyValueStore::Impl::Restore(const UndoFrame& frame) {
  for (const auto& [key, before] : frame) {
    if (before) values[key] = *before;
    else values.erase(key);
  }
}

void KeyValueStore::Impl::Merge(UndoFrame&& inner, UndoFrame& outer) {
  for (auto& [key, before] : inner) outer.try_emplace(key, std::move(before));
}

void KeyValueStore::Impl::EndFrame(bool keep) {
  UndoFrame frame = std::move(frames.back());
  frames.pop_back();
  const bool outermost = frames.empty();

  if (!batchFailed) {
    if (keep) {
      const uint64_t commit = outermost && !frame.empty() ? NextCommit() : 0;
      if (commit) {
        Changes changes;
        for (const auto& entry : frame) changes.emplace_back(entry.first, Find(entry.first));
        std::sort(changes.begin(), changes.end());
        TellCommitBegins(commit, changes);
      }
      if (release.RunOnce() == SQLITE_DONE) {  // at the outermost frame: the commit
        TellCommitEnded(commit, true);
        if (!outermost) Merge(std::move(frame), frames.back());
        return;
      }
      TellCommitEnded(commit, false);
      OnWriteFailed("commit a batch");
    } else {
      // The body threw: undo this frame only; an enclosing batch goes on.
      bool undone = rollbackTo.RunOnce() == SQLITE_DONE && release.RunOnce() == SQLITE_DONE;
      if (undone) {
        Restore(frame);
        return;
      }
      OnWriteFailed("roll back a batch");
    }
    batchFailed = true;
  }

  // A write, the commit or a rollback failed: the session keeps what the batch did (less
  // what a throwing body undid) and the file takes none of it now; at its outermost end
  // the whole batch waits, to be written as one.
  if (!keep) Restore(frame);
  if (!outermost) {
    Merge(std::move(frame), frames.back());
    return;
  }
  if (!sqlite3_get_autocommit(db)) Exec(db, "ROLLBACK", nullptr);
  batchFailed = false;
  if (!keep) return;  // the session is back where the batch found it
  for (const auto& entry : frame) {
    auto it = values.find(entry.first);
    waiting[entry.first] = it == values.end() ? std::nullopt : std::optional<Value>(it->second);
  }
}

// ---------------------------------------------------------------------------------------

KeyValueStore::KeyValueStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
KeyValueStore::~KeyValueStore() = default;

std::unique_ptr<KeyValueStore> KeyValueStore::Open(const std::string& folder, std::string* problem, Access access) {
  if (problem) problem->clear();
  auto tell = [&](const char* sentence) {
    if (problem) *problem = sentence;
  };
  const std::string file = (std::filesystem::path(folder) / kFileName).string();
  // The save is read but nothing is written beside it; this session's progress stays in
  // memory. nullptr when even reading fails.
  std::optional<std::string> lockedOut;  // why, when another game holds the file
  auto readOnly = [&](const std::string& why) -> std::unique_ptr<KeyValueStore> {
    auto impl = std::make_unique<Impl>();
    Attempt a = impl->ConnectReadOnly(file);
    if (a.status == OpenStatus::InUse) lockedOut = a.reason;
    if (a.status != OpenStatus::Ok) {
      log::Error("store: " + file + " cannot be read (" + a.reason + ")");
      return nullptr;
    }
    log::Error("store: " + file + " " + why + "; its saved progress is loaded and new progress is kept in memory only");
    tell(kReadOnly);
    return std::unique_ptr<KeyValueStore>(new KeyValueStore(std::move(impl)));
  };
  auto inMemory = [&]() {
    auto impl = std::make_unique<Impl>();
    Attempt a = impl->Connect(":memory:");
    if (a.status != OpenStatus::Ok) log::Error("store: even the in-memory store failed: " + a.reason);
    impl->writeFailed = true;  // nothing survives the process
    tell(kCannotSave);
    return std::unique_ptr<KeyValueStore>(new KeyValueStore(std::move(impl)));
  };

  // Another game window has the save: this one must not read a save that is changing under
  // it, nor keep progress that the other would never see.
  auto inUse = [&](const std::string& why) {
    log::Error("store: " + file + " is in use by another game (" + why + "); this one does not use it");
    std::unique_ptr<KeyValueStore> store = inMemory();
    store->impl_->inUse = true;
    tell(kInUse);
    return store;
  };

  if (access == Access::ReadOnly) {
    if (auto store = readOnly("is opened to read only")) return store;
    if (lockedOut) return inUse(*lockedOut);
    return inMemory();
  }

  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    log::Error("store: cannot create the data folder " + folder + ": " + ec.message() +
               "; progress is kept in memory only");
    return inMemory();
  }

  FinishAMoveCutShort(file);
  auto impl = std::make_unique<Impl>();
  Attempt a = impl->Connect(file);
  if (a.status == OpenStatus::Ok) return std::unique_ptr<KeyValueStore>(new KeyValueStore(std::move(impl)));
  // Closed before the file is moved, without folding its -wal into it first.
  if (impl->db) sqlite3_db_config(impl->db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  impl.reset();
  if (a.status == OpenStatus::InUse) return inUse(a.reason);
  if (a.status == OpenStatus::Unavailable) {
    // A save in a folder the game cannot write to is still the player's progress.
    if (std::filesystem::is_regular_file(file, ec))
      if (auto store = readOnly("cannot be used for writing (" + a.reason + ")")) return store;
    log::Error("store: cannot use " + file + " (" + a.reason + "); progress is kept in memory only");
    return inMemory();
  }

  if (a.status == OpenStatus::WriteProtected) {
    if (auto store = MoveIntoANewSave(file, a.reason, problem)) return store;
    // Not moved: the file is there as it was, and its progress is this session's.
    if (auto store = readOnly(a.reason)) return store;
  }

  std::string moveError;
  std::optional<std::string> aside = store_detail::SetAsideDamaged(file, &moveError);
  if (!aside) {
    log::Error("store: " + file + " is damaged (" + a.reason + ") and cannot be set aside (" + moveError +
               "); it is left as it is and progress is kept in memory only");
    return inMemory();
  }
  log::Error("store: " + file + " is damaged (" + a.reason + "); moved it to " + *aside + " and started a fresh store");
  impl = std::make_unique<Impl>();
  a = impl->Connect(file);
  if (a.status != OpenStatus::Ok) {
    impl.reset();
    log::Error("store: cannot start a fresh store at " + file + " (" + a.reason + "); progress is kept in memory only");
    return inMemory();
  }
  tell(kStartedAfresh);
  return std::unique_ptr<KeyValueStore>(new KeyValueStore(std::move(impl)));
}

std::unique_ptr<KeyValueStore> KeyValueStore::MoveIntoANewSave(const std::string& file, const std::string& why,
                                                               std::string* problem) {
  auto reader = std::make_unique<Impl>();
  Attempt read = reader->ConnectReadOnly(file);
  if (read.status != OpenStatus::Ok) {
    log::Error("store: " + file + " cannot be written (" + why + ") and cannot be read either (" + read.reason + ")");
    return nullptr;
  }
  const Waiting progress(reader->values.begin(), reader->values.end());
  reader.reset();

  // Built whole under another name first: a kill at any point leaves one complete save.
  const std::string building = BuildingName(file);
  RemoveSave(building);
  auto builder = std::make_unique<Impl>();
  const bool built = builder->Connect(building).status == OpenStatus::Ok && builder->CommitAll(progress);
  builder.reset();  // closes it, folding its -wal in
  if (!built) {
    RemoveSave(building);
    log::Error("store: " + file + " cannot be written (" + why + ") and no new save can be written beside it");
    return nullptr;
  }
  std::string error;
  std::optional<std::string> aside = store_detail::SetAsideDamaged(file, &error);
  if (!aside) {
    RemoveSave(building);
    log::Error("store: " + file + " cannot be written (" + why + ") and cannot be set aside (" + error + ")");
    return nullptr;
  }
  if (!RenameSave(building, file, &error)) {
    log::Error("store: cannot rename " + building + " to " + file + " (" + error + "); the next start does");
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  Attempt a = impl->Connect(file);
  if (a.status != OpenStatus::Ok) {
    log::Error("store: the new save " + file + " cannot be opened (" + a.reason + ")");
    return nullptr;
  }
  log::Error("store: " + file + " cannot be written (" + why + "); moved its " + std::to_string(progress.size()) +
             " keys into a new save and the old file to " + *aside);
  if (problem) *problem = kMovedToANewSave;
  return std::unique_ptr<KeyValueStore>(new KeyValueStore(std::move(impl)));
}

int KeyValueStore::GetInt(const std::string& key, int def) const {
  std::lock_guard lock(impl_->mutex);
  const Value* v = impl_->Find(key);
  return v && v->type == StoredType::Int ? v->i : def;
}

float KeyValueStore::GetFloat(const std::string& key, float def) const {
  std::lock_guard lock(impl_->mutex);
  const Value* v = impl_->Find(key);
  return v && v->type == StoredType::Float ? v->f : def;
}

std::string KeyValueStore::GetString(const std::string& key, const std::string& def) const {
  std::lock_guard lock(impl_->mutex);
  const Value* v = impl_->Find(key);
  return v && v->type == StoredType::Text ? v->s : def;
}

bool KeyValueStore::HasKey(const std::string& key) const {
  std::lock_guard lock(impl_->mutex);
  return impl_->Find(key) != nullptr;
}

std::vector<std::string> KeyValueStore::Keys() const {
  std::lock_guard lock(impl_->mutex);
  std::vector<std::string> keys;
  keys.reserve(impl_->values.size());
  for (const auto& entry : impl_->values) keys.push_back(entry.first);
  std::sort(keys.begin(), keys.end());
  return keys;
}

std::optional<std::string> KeyValueStore::GetAsText(const std::string& key) const {
  std::lock_guard lock(impl_->mutex);
  const Value* v = impl_->Find(key);
  if (!v) return std::nullopt;
  switch (v->type) {
    case StoredType::Int: return std::to_string(v->i);
    case StoredType::Float: return FloatText(v->f);
    case StoredType::Text: return v->s;
  }
  return std::nullopt;
}

void KeyValueStore::SetInt(const std::string& key, int value) {
  std::lock_guard lock(impl_->mutex);
  impl_->Write(key, Value{StoredType::Int, value, 0.0f, {}});
}

void KeyValueStore::SetFloat(const std::string& key, float value) {
  std::lock_guard lock(impl_->mutex);
  impl_->Write(key, Value{StoredType::Float, 0, value, {}});
}

void KeyValueStore::SetString(const std::string& key, const std::string& value) {
  std::lock_guard lock(impl_->mutex);
  impl_->Write(key, Value{StoredType::Text, 0, 0.0f, value});
}

void KeyValueStore::DeleteKey(const std::string& key) {
  std::lock_guard lock(impl_->mutex);
  impl_->Delete(key);
}

void KeyValueStore::Batch(const std::function<void(KeyValueStore&)>& body) {
  std::lock_guard lock(impl_->mutex);
  impl_->BeginFrame();
  try {
    body(*this);
  } catch (...) {
    impl_->EndFrame(false);
    throw;
  }
  impl_->EndFrame(true);
}

bool KeyValueStore::healthy() const {
  std::lock_guard lock(impl_->mutex);
  return !impl_->writeFailed && impl_->waiting.empty() && !impl_->batchFailed;
}

bool KeyValueStore::SaveWaiting() {
  std::lock_guard lock(impl_->mutex);
  if (!impl_->frames.empty()) return false;  // a batch is open: what waits goes before the next write after it
  return impl_->WriteWaiting();
}

bool KeyValueStore::heldByAnotherGame() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->inUse;
}

std::string KeyValueStore::TakeNotice() {
  std::lock_guard lock(impl_->mutex);
  return std::exchange(impl_->notice, std::string());
}

std::string KeyValueStore::path() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->path;
}

}  // namespace dg
