#pragma once
// The PostgreSQL server the tests may use: DG_TEST_POSTGRES_URL names it (scripts/test
// starts a throw-away cluster with scripts/pg-test-cluster and sets it).
#include <optional>
#include <string>

namespace dg::test {

// Whether DG_TEST_POSTGRES_URL is set.
bool PostgresAvailable();
// The message a PostgreSQL test skips with when it is not.
const char* PostgresSkipReason();
// A URL of the test server whose tables live in a new, empty schema of their own, so
// tests running at once never see each other's rows. nullopt with `error` when the
// server cannot be reached.
std::optional<std::string> FreshPostgresDatabase(std::string* error);
// Runs our own statement text against `url`; false with `error` when it failed.
bool PostgresExec(const std::string& url, const std::string& sql, std::string* error);

}  // namespace dg::test
