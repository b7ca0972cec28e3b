#include "platform/drivers/store/save_journal.h"

#include <vector>

#include "platform/log/log.h"
#include "platform/drivers/store/sqlite_statement.h"

namespace dg::store_detail {

int UseSaveJournal(sqlite3* db, const std::string& path, std::string* what, std::string* error) {
  std::vector<std::string> rows;
  int rc = QueryTexts(db, "PRAGMA journal_mode=WAL", &rows, error);
  if (rc != SQLITE_OK) {
    *what = "cannot switch it to write-ahead logging";
    return rc;
  }
  // Durability: with write-ahead logging and synchronous=NORMAL a commit has written its
  // frames to the log file (the operating system holds them) before the call returns,
  // so a crash or kill of the game process loses nothing that was reported stored. Only
  // a power loss or an OS crash may lose the last commits, never corrupting the file;
  // that is the chosen trade for a set costing microseconds instead of an fsync.
  const bool wal = !rows.empty() && rows[0] == "wal";
  if (!wal)
    log::Warning("store: " + path + " cannot use write-ahead logging (journal mode \"" +
                 (rows.empty() ? std::string() : rows[0]) + "\"); every set syncs in full");
  rc = Exec(db, wal ? "PRAGMA synchronous=NORMAL" : "PRAGMA synchronous=FULL", error);
  if (rc != SQLITE_OK) *what = "cannot set its sync level";
  return rc;
}

}  // namespace dg::store_detail
