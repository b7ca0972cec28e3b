/*
 * Gives tests a database on either engine and runs SQL against it. FreshDatabase yields a string,
 * a file path for SQLite or a URL for PostgreSQL, which DatabaseValue and DatabaseExec take back
 * with the same Engine. Each call opens and closes its own connection, so session state such as an
 * open transaction does not last from one to the next.
 */
#include "test_databases.h"

#include <libpq-fe.h>
#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

namespace dg::test {

// A variable set to the empty string counts as not set.
bool PostgresAvailable() { return !PostgresUrl().empty(); }

std::string PostgresUrl() {
  const char* url = std::getenv("DG_TEST_POSTGRES_URL");
  return url != nullptr ? url : "";
}

const char* PostgresSkipReason() {
  return "DG_TEST_POSTGRES_URL is not set; scripts/test sets it, or start a cluster with "
         "scripts/pg-test-cluster start DIR and export the URL it prints";
}

bool PostgresExec(const std::string& url, const std::string& sql, std::string* error) {
  PGconn* connection = PQconnectdb(url.c_str());
  // "schema does not exist, skipping" and the like are no news.
  PQsetNoticeProcessor(
      connection, [](void*, const char*) {}, nullptr);
  bool ok = PQstatus(connection) == CONNECTION_OK;
  if (ok) {
    PGresult* result = PQexec(connection, sql.c_str());
    ok = PQresultStatus(result) == PGRES_COMMAND_OK || PQresultStatus(result) == PGRES_TUPLES_OK;
    PQclear(result);
  }
  // The message belongs to the connection, so it is copied before PQfinish, which is due even when
  // connecting failed.
  if (!ok && error != nullptr) *error = PQerrorMessage(connection);
  PQfinish(connection);
  return ok;
}

std::optional<std::string> FreshPostgresDatabase(std::string* error) {
  if (!PostgresAvailable()) {
    if (error != nullptr) *error = PostgresSkipReason();
    return std::nullopt;
  }
  static std::atomic<int> made{0};
  const std::string url = PostgresUrl();
  // The process id separates test programs, the counter calls within one: process 4242 gets
  // dg_test_4242_0, then dg_test_4242_1. Ids come round again, hence the DROP of a leftover
  // schema.
  const std::string schema = "dg_test_" + std::to_string(getpid()) + "_" + std::to_string(made++);
  if (!PostgresExec(url, "DROP SCHEMA IF EXISTS " + schema + " CASCADE; CREATE SCHEMA " + schema, error)) {
    return std::nullopt;
  }
  // Each connection made with this URL starts in the schema. %3D is an escaped `=`, as it stands
  // inside a parameter's value.
  return url + (url.find('?') == std::string::npos ? "?" : "&") + "options=-csearch_path%3D" + schema;
}

std::optional<std::string> PostgresValue(const std::string& url, const std::string& sql) {
  PGconn* connection = PQconnectdb(url.c_str());
  std::optional<std::string> value;
  if (PQstatus(connection) == CONNECTION_OK) {
    PGresult* result = PQexec(connection, sql.c_str());
    // An SQL NULL comes back as "", while no row and a failed query both give nullopt.
    if (PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) > 0) value = PQgetvalue(result, 0, 0);
    PQclear(result);
  }
  PQfinish(connection);
  return value;
}

std::string EngineName(const ::testing::TestParamInfo<Engine>& info) {
  return info.param == Engine::Sqlite ? "Sqlite" : "Postgres";
}

std::optional<std::string> FreshDatabase(Engine engine, const std::string& folder, std::string* why) {
  // Nothing is created or deleted here: the database is new only if `folder` is, and the same
  // folder gives the same path again.
  if (engine == Engine::Sqlite) return folder + "/accounts.sqlite";
  return FreshPostgresDatabase(why);
}

std::optional<std::string> DatabaseValue(Engine engine, const std::string& database, const std::string& sql) {
  if (engine == Engine::Postgres) return PostgresValue(database, sql);
  sqlite3* db = nullptr;
  std::optional<std::string> value;
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_open(database.c_str(), &db) == SQLITE_OK &&
      sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
      sqlite3_step(statement) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    // NULL becomes "" to match PostgresValue. The text is copied because sqlite3_finalize frees
    // it.
    value = text != nullptr ? text : "";
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return value;
}

bool DatabaseExec(Engine engine, const std::string& database, const std::string& sql) {
  if (engine == Engine::Postgres) return PostgresExec(database, sql, nullptr);
  sqlite3* db = nullptr;
  const bool ok = sqlite3_open(database.c_str(), &db) == SQLITE_OK &&
                  sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return ok;
}

}  // namespace dg::test
