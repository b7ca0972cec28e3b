/*
 * Runs SQL through SQLite's C interface, as a kept statement or in a single call, and frees
 * statements and messages on success and failure alike.
 */
#include "platform/drivers/store/sqlite_statement.h"

namespace dg::store_detail {

Statement::~Statement() { sqlite3_finalize(stmt_); }

bool Statement::Prepare(sqlite3* db, const char* sql, std::string* error) {
  sqlite3_finalize(stmt_);
  stmt_ = nullptr;
  if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) == SQLITE_OK) return true;
  if (error) *error = sqlite3_errmsg(db);
  return false;
}

int Statement::RunOnce() {
  int rc = sqlite3_step(stmt_);
  // Resetting discards the current row, so a caller gets the result code but can no longer read
  // columns.
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
  return rc;
}

int Exec(sqlite3* db, const char* sql, std::string* error) {
  char* message = nullptr;
  int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
  if (rc != SQLITE_OK && error) *error = message ? message : sqlite3_errstr(rc);
  sqlite3_free(message);
  return rc;
}

int QueryTexts(sqlite3* db, const char* sql, std::vector<std::string>* rows, std::string* error) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  // A failed prepare skips the loop; otherwise OK enters it and ROW repeats it. Rows are appended,
  // and those read before an error stay.
  while (rc == SQLITE_OK || rc == SQLITE_ROW) {
    rc = sqlite3_step(stmt);
    if (rc != SQLITE_ROW) break;
    const unsigned char* text = sqlite3_column_text(stmt, 0);
    rows->emplace_back(text ? reinterpret_cast<const char*>(text) : "");
  }
  if (rc == SQLITE_DONE) rc = SQLITE_OK;
  // Read before finalizing, which could replace the connection's message.
  if (rc != SQLITE_OK && error) *error = sqlite3_errmsg(db);
  sqlite3_finalize(stmt);
  return rc;
}

}  // namespace dg::store_detail
