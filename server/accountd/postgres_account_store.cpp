#include "postgres_account_store.h"

#include <libpq-fe.h>
#include <poll.h>

#include <array>
#include <cstdlib>
#include <cstring>

namespace dg::accountd {
namespace {

// The server's words without the line breaks it ends them with.
std::string Trimmed(const char* message) {
  std::string text = message != nullptr ? message : "";
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  for (char& c : text) {
    if (c == '\n' || c == '\t') c = ' ';
  }
  return text;
}

class PostgresConnection final : public SqlConnection {
 public:
  // `display` names the database in errors; `setup` runs again whenever the connection is
  // made again.
  // `prepared`: statements are prepared once and kept; false: each is sent unnamed with its
  // values (a pooler in transaction mode may hand every transaction another server).
  PostgresConnection(PGconn* connection, std::string display, std::string setup, bool prepared)
      : connection_(connection), display_(std::move(display)), setup_(std::move(setup)), prepare_(prepared) {}
  ~PostgresConnection() override { PQfinish(connection_); }
  PostgresConnection(const PostgresConnection&) = delete;
  PostgresConnection& operator=(const PostgresConnection&) = delete;

  SqlResult Run(Sql which, const std::vector<SqlArg>& args) override {
    SqlResult result;
    if (!Fresh()) return result;
    const size_t index = static_cast<size_t>(which);
    const std::string name = "dg" + std::to_string(index);
    if (prepare_ && !prepared_[index]) {
      PGresult* prepared = PQprepare(connection_, name.c_str(), SqlText(which), 0, nullptr);
      const bool ok = PQresultStatus(prepared) == PGRES_COMMAND_OK;
      if (!ok) Failed(prepared);
      PQclear(prepared);
      if (!ok) return result;
      prepared_[index] = true;
    }
    // Every value travels as text beside the statement; the server reads each in the
    // type its place in the statement has.
    std::vector<std::string> texts;
    texts.reserve(args.size());
    for (const SqlArg& arg : args) {
      texts.push_back(std::holds_alternative<int64_t>(arg) ? std::to_string(std::get<int64_t>(arg))
                                                           : std::get<std::string>(arg));
    }
    std::vector<const char*> values;
    for (const std::string& text : texts) values.push_back(text.c_str());
    const int count = static_cast<int>(values.size());
    PGresult* answer =
        prepare_ ? PQexecPrepared(connection_, name.c_str(), count, values.data(), nullptr, nullptr, 0)
                 : PQexecParams(connection_, SqlText(which), count, nullptr, values.data(), nullptr, nullptr, 0);
    const ExecStatusType status = PQresultStatus(answer);
    if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) {
      result.ok = true;
      for (int row = 0; row < PQntuples(answer); ++row) {
        auto& out = result.rows.emplace_back();
        for (int column = 0; column < PQnfields(answer); ++column) {
          out.emplace_back(PQgetvalue(answer, row, column), static_cast<size_t>(PQgetlength(answer, row, column)));
        }
      }
      const char* changed = PQcmdTuples(answer);
      result.changed = changed != nullptr && *changed != '\0' ? std::atoll(changed) : 0;
    } else {
      Failed(answer);
    }
    PQclear(answer);
    return result;
  }

  bool Exec(const std::string& script) override { return Simple(script.c_str(), nullptr); }
  bool Begin() override { return Simple("BEGIN", nullptr); }
  // A COMMIT of a transaction the server already aborted answers "ROLLBACK": not done.
  bool Commit() override { return Simple("COMMIT", "COMMIT"); }
  void Rollback() override {
    // A lost connection has nothing to roll back (the server ended the transaction).
    if (!Broken() && PQtransactionStatus(connection_) != PQTRANS_IDLE) Simple("ROLLBACK", nullptr);
  }
  std::string Error() const override { return error_; }
  bool Broken() const override { return unusable_ || PQstatus(connection_) == CONNECTION_BAD; }
  bool MetReadOnlyServer() const override { return readOnly_; }

  // The engine's settings and StoreOptions::connectionSetup; false with the error kept.
  bool SetUp() { return setup_.empty() || Simple(setup_.c_str(), nullptr); }

 private:
  // A pooled connection whose server closed it while it was idle (a restart, an operator
  // ending it) has the server's last words or its end waiting to be read; an idle one has
  // nothing. Such a connection is made again before a statement is sent, so the statement
  // is sent once, to a server that can answer it: a login that is one statement outside a
  // transaction is never sent twice. False when the server cannot be reached again.
  bool Fresh() {
    if (PQtransactionStatus(connection_) != PQTRANS_IDLE && PQstatus(connection_) == CONNECTION_OK) return true;
    pollfd waiting{PQsocket(connection_), POLLIN, 0};
    if (PQstatus(connection_) == CONNECTION_OK && poll(&waiting, 1, 0) == 0) return true;
    PQreset(connection_);
    prepared_.fill(false);
    unusable_ = false;
    readOnly_ = false;
    if (PQstatus(connection_) != CONNECTION_OK) {
      error_ = "database " + display_ + ": cannot connect: " + Trimmed(PQerrorMessage(connection_));
      return false;
    }
    return SetUp();
  }

  bool Simple(const char* text, const char* expectedTag) {
    if (!Fresh()) return false;
    PGresult* answer = PQexec(connection_, text);
    const ExecStatusType status = PQresultStatus(answer);
    bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    if (ok && expectedTag != nullptr && std::strcmp(PQcmdStatus(answer), expectedTag) != 0) {
      ok = false;
      error_ = std::string("the server answered ") + PQcmdStatus(answer);
    } else if (!ok) {
      Failed(answer);
    }
    PQclear(answer);
    return ok;
  }

  // Keeps the server's words, and marks the connection for closing when the server said it
  // can no longer serve it: read-only (a standby, as after a failover: "25006"), shutting
  // down or starting ("57P01".."57P03"), or the connection itself failed (class "08").
  // Such a connection is made anew, not kept in the pool and sent the next request.
  void Failed(const PGresult* answer) {
    error_ = Trimmed(PQerrorMessage(connection_));
    const char* state = answer != nullptr ? PQresultErrorField(answer, PG_DIAG_SQLSTATE) : nullptr;
    const std::string code = state != nullptr ? state : "";
    readOnly_ = code == "25006";
    unusable_ = readOnly_ || code == "57P01" || code == "57P02" || code == "57P03" || code.rfind("08", 0) == 0;
  }

  PGconn* connection_;
  std::string display_;
  std::string setup_;
  bool prepare_;
  std::array<bool, static_cast<size_t>(Sql::Count)> prepared_{};
  std::string error_;
  bool unusable_ = false;
  bool readOnly_ = false;
};

// The server's notices ("relation already exists, skipping") are no news to an operator.
void IgnoreNotice(void*, const char*) {}

}  // namespace

PostgresAccountStore::PostgresAccountStore(const std::string& url, const StoreOptions& options)
    // Instances see each other's switch changes by reading the change counter at most
    // twice a second: within a second everywhere, at one small read per interval.
    : SqlAccountStore(DatabaseForDisplay(url), options, 500), url_(url) {}

std::unique_ptr<AccountStore> PostgresAccountStore::Open(const std::string& url, std::string* error,
                                                         const StoreOptions& options) {
  std::unique_ptr<PostgresAccountStore> store(new PostgresAccountStore(url, options));
  if (!store->Start(error, options.waitForDatabase)) return nullptr;
  return store;
}

PostgresAccountStore::~PostgresAccountStore() { StopMaintenance(); }

std::unique_ptr<SqlConnection> PostgresAccountStore::Connect(std::string* error) {
  // The URL goes to libpq whole (expand_dbname); a connection attempt gives up after a
  // few seconds so a request fails clearly while the database is away.
  const char* keys[] = {"dbname", "connect_timeout", "application_name", nullptr};
  const char* values[] = {url_.c_str(), "5", "diamondgrove-accountd", nullptr};
  PGconn* connection = PQconnectdbParams(keys, values, 1);
  if (connection == nullptr || PQstatus(connection) != CONNECTION_OK) {
    if (error != nullptr) {
      *error = "database " + path() + ": cannot connect: " +
               (connection != nullptr ? Trimmed(PQerrorMessage(connection)) : std::string("out of memory"));
    }
    PQfinish(connection);
    return nullptr;
  }
  PQsetNoticeProcessor(connection, IgnoreNotice, nullptr);
  auto made = std::make_unique<PostgresConnection>(connection, path(), connectionSetup(), options().preparedStatements);
  if (!made->SetUp()) {
    if (error != nullptr) *error = "database " + path() + ": cannot set the connection up: " + made->Error();
    return nullptr;
  }
  return made;
}

std::string PostgresAccountStore::ExtraMigration(size_t version) const {
  // Every login updates its account's row. PostgreSQL writes the new version of a row
  // beside the old one on the same page when there is room (and then touches no index);
  // a full page sends it to another page and adds an entry to the uid's index, which with
  // a million accounts, each logging in seldom, is nearly every login. Pages are filled to
  // 80 % from now on, so an update finds its room; rows written before stay where they are
  // until they are updated (VACUUM FULL accounts rewrites them all, at a quiet hour).
  return version == 3 ? "ALTER TABLE accounts SET (fillfactor = 80)" : "";
}

bool PostgresAccountStore::BeginSchemaChange(SqlConnection& connection) {
  // An advisory lock held to the end of the transaction: instances starting together
  // migrate one after the other, and the later ones find nothing left to do.
  return connection.Begin() && connection.Exec("SELECT pg_advisory_xact_lock(72500116)");
}

}  // namespace dg::accountd
