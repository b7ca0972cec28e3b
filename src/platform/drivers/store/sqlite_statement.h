#pragma once
// Small owners for SQLite handles, used only inside the store.
#include <sqlite3.h>

#include <string>
#include <vector>

namespace dg::store_detail {

// One prepared statement, kept for the life of the connection and reused.
class Statement {
 public:
  Statement() = default;
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Compiles sql on db; false with SQLite's message in *error when it is refused.
  bool Prepare(sqlite3* db, const char* sql, std::string* error);
  sqlite3_stmt* get() const { return stmt_; }
  // Steps once and then resets and clears the bindings; the step's result code.
  int RunOnce();

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

// Runs sql whose rows, if any, are not needed; SQLite's result code, its message in *error.
int Exec(sqlite3* db, const char* sql, std::string* error);

// Runs sql and gives every row's first column as text (PRAGMA answers).
int QueryTexts(sqlite3* db, const char* sql, std::vector<std::string>* rows, std::string* error);

}  // namespace dg::store_detail
