#pragma once
// The databases the server's tests run on: an SQLite file, and the PostgreSQL server that
// DG_TEST_POSTGRES_URL names (scripts/test starts a throw-away cluster with
// scripts/pg-test-cluster and sets it).
#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace dg::test {

// Whether DG_TEST_POSTGRES_URL is set.
bool PostgresAvailable();
// The URL DG_TEST_POSTGRES_URL names; "" when it is not set.
std::string PostgresUrl();
// The message a PostgreSQL test skips with when it is not.
const char* PostgresSkipReason();
// A URL of the test server whose tables live in a new, empty schema of their own, so
// tests running at once never see each other's rows. nullopt with `error` when the
// server cannot be reached.
std::optional<std::string> FreshPostgresDatabase(std::string* error);
// Runs our own statement text against `url`; false with `error` when it failed.
bool PostgresExec(const std::string& url, const std::string& sql, std::string* error);

// The first column of the first row `sql` answers, as text; nullopt when it failed.
std::optional<std::string> PostgresValue(const std::string& url, const std::string& sql);

enum class Engine { Sqlite, Postgres };
// "Sqlite" or "Postgres", for the names of parameterised tests.
std::string EngineName(const ::testing::TestParamInfo<Engine>& info);
// The "database" setting of a fresh, empty store of `engine`: a file in `folder`, or a
// schema of its own on the test PostgreSQL. nullopt: that engine cannot be had here
// (`why` says so).
std::optional<std::string> FreshDatabase(Engine engine, const std::string& folder, std::string* why);
// Runs our own statement on `database` and gives the first column of its first row.
std::optional<std::string> DatabaseValue(Engine engine, const std::string& database, const std::string& sql);
// Runs our own statements on `database`.
bool DatabaseExec(Engine engine, const std::string& database, const std::string& sql);
}  // namespace dg::test
