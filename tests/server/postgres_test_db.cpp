/*
 * Opens a libpq connection for each statement text it runs, and uses that to hand out connection
 * URLs tied to a newly created schema. The server URL is read from the environment, and its
 * presence is checked first because building a string from a null getenv result is undefined.
 */
#include "postgres_test_db.h"

#include <libpq-fe.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

namespace dg::test {

bool PostgresAvailable() {
  const char* url = std::getenv("DG_TEST_POSTGRES_URL");
  return url != nullptr && *url != '\0';
}

const char* PostgresSkipReason() {
  return "DG_TEST_POSTGRES_URL is not set; scripts/test sets it, or start a cluster with "
         "scripts/pg-test-cluster start DIR and export the URL it prints";
}

bool PostgresExec(const std::string& url, const std::string& sql, std::string* error) {
  PGconn* connection = PQconnectdb(url.c_str());
  bool ok = PQstatus(connection) == CONNECTION_OK;
  if (ok) {
    PGresult* result = PQexec(connection, sql.c_str());
    ok = PQresultStatus(result) == PGRES_COMMAND_OK || PQresultStatus(result) == PGRES_TUPLES_OK;
    PQclear(result);
  }
  // The message is owned by the connection, so it is copied out before PQfinish frees it.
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
  const std::string url = std::getenv("DG_TEST_POSTGRES_URL");
  // The process id separates test programs running at once, and the atomic counter separates calls
  // within one: dg_test_4711_0, then dg_test_4711_1.
  const std::string schema = "dg_test_" + std::to_string(getpid()) + "_" + std::to_string(made++);
  if (!PostgresExec(url, "DROP SCHEMA IF EXISTS " + schema + " CASCADE; CREATE SCHEMA " + schema, error)) {
    return std::nullopt;
  }
  return url + (url.find('?') == std::string::npos ? "?" : "&") + "options=-csearch_path%3D" + schema;
}

}  // namespace dg::test
