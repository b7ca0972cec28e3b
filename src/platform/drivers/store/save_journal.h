#pragma once
// How the save's commits reach the disk: the journal mode and sync level a file is run
// with once it has passed its checks. The desktop and the page differ (save_journal.cpp,
// save_journal_web.cpp); the store's code above is the same for both.
#include <sqlite3.h>

#include <string>

namespace dg::store_detail {

// Sets the journal mode and sync level of the open file `path` (held with exclusive
// locking). SQLite's result code; its message in *error, what failed in *what.
int UseSaveJournal(sqlite3* db, const std::string& path, std::string* what, std::string* error);

}  // namespace dg::store_detail
