#include "platform/drivers/store/store_schema.h"

#include "platform/drivers/store/sqlite_statement.h"

#include <string>

namespace dg::store_detail {
namespace {

struct SchemaStep {
  int version;       // the user_version a file has once this step has run
  const char* note;  // what the step changes, for whoever adds the next one
  const char* sql;
};

// Every layout the store file has ever had, oldest first. This list must not be reordered
// and no entry may be changed or removed once released: a file on a device records the
// last step it went through, and opening runs every later step in order. Add new steps
// at the end with the next version number.
constexpr SchemaStep kSchemaSteps[] = {
    {1, "kv: one row per key, with its StoredType tag and the value in its SQLite type",
     "CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID"},
};

}  // namespace

int LatestSchemaVersion() { return std::end(kSchemaSteps)[-1].version; }

bool UpgradeSchema(sqlite3* db, int fromVersion, int* rc, std::string* error) {
  for (const SchemaStep& step : kSchemaSteps) {
    if (step.version <= fromVersion) continue;
    std::string sql = std::string("BEGIN IMMEDIATE; ") + step.sql +
                      "; PRAGMA user_version = " + std::to_string(step.version) + "; COMMIT;";
    *rc = Exec(db, sql.c_str(), error);
    if (*rc != SQLITE_OK) {
      *error = "layout step " + std::to_string(step.version) + " (" + step.note + ") failed: " + *error;
      if (!sqlite3_get_autocommit(db)) Exec(db, "ROLLBACK", nullptr);
      return false;
    }
  }
  return true;
}

}  // namespace dg::store_detail
