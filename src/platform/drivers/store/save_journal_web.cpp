// The page's save: every commit is in IndexedDB before the store reports it.
//
// The page's file layer (browser_vfs_web.cpp) copies a file to IndexedDB only when SQLite
// syncs it, and replaces the stored copy whole, in one IndexedDB transaction. Write-ahead
// logging with exclusive locking never syncs on a commit at synchronous=NORMAL, so commits
// stayed in memory until a checkpoint and a reload lost them. Here each commit ends with
// one sync of the database file (synchronous=FULL), which is that one atomic replacement:
// IndexedDB holds the file as it was before the commit or as it is after it, never a mix,
// so the file needs no journal on the disk. The journal stays in memory (MEMORY), where it
// still undoes a statement or a transaction that failed, a refused IndexedDB write among
// them. One IndexedDB write per commit, where a rollback journal on the disk would cost
// three (the journal's copy, the file's, the journal's deletion).
//
// A save written by an earlier page in write-ahead mode is folded into the file by the
// switch (its -wal deleted in IndexedDB too).
#include <vector>

#include "platform/log/log.h"
#include "platform/drivers/store/save_journal.h"
#include "platform/drivers/store/sqlite_statement.h"

namespace dg::store_detail {

int UseSaveJournal(sqlite3* db, const std::string& path, std::string* what, std::string* error) {
  int rc = Exec(db, "PRAGMA synchronous=FULL", error);
  if (rc != SQLITE_OK) {
    *what = "cannot set its sync level";
    return rc;
  }
  std::vector<std::string> rows;
  rc = QueryTexts(db, "PRAGMA journal_mode=MEMORY", &rows, error);
  if (rc != SQLITE_OK) {
    *what = "cannot keep its journal in memory";
    return rc;
  }
  if (rows.empty() || rows[0] != "memory") {
    *what = "cannot keep its journal in memory (journal mode \"" + (rows.empty() ? std::string() : rows[0]) + "\")";
    *error = "a commit would not reach IndexedDB";
    log::Error("store: " + path + " " + *what);
    return SQLITE_CANTOPEN;
  }
  return SQLITE_OK;
}

}  // namespace dg::store_detail
