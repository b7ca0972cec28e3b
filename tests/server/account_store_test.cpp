// The storage engines on their own: what several instances on one database see of each
// other, the used-sign table, the schema's versions, many threads at once, transactions
// run together as one, SQLite's checkpoints, and what an operator is shown of the
// database's name.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <ctime>
#include <filesystem>
#include <functional>
#include <mutex>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "account_store.h"
#include "platform/drivers/net/test_pki.h"
#include "platform/time/wall_clock.h"
#include "test_databases.h"

namespace dg::accountd {
namespace {

using test::Engine;

constexpr int64_t kNow = 1767225600;

// Holds the first batch of transactions, once armed, until `members` of them wait in it,
// so that they run as one on an engine that batches (the others run each transaction on
// its own and never call it).
class BatchGate {
 public:
  explicit BatchGate(size_t members) : members_(members) {}
  void Attach(StoreOptions& options) {
    options.queued = [this](size_t waiting) {
      std::lock_guard lock(mutex_);
      waiting_ = std::max(waiting_, waiting);
      changed_.notify_all();
    };
    options.beforeBatch = [this] {
      std::unique_lock lock(mutex_);
      if (!armed_) return;
      changed_.wait(lock, [&] { return waiting_ >= members_; });
      armed_ = false;
    };
  }
  void Arm() {
    std::lock_guard lock(mutex_);
    armed_ = true;
    waiting_ = 0;
  }

 private:
  size_t members_;
  std::mutex mutex_;
  std::condition_variable changed_;
  size_t waiting_ = 0;
  bool armed_ = false;
};

// What one member of a batch asks and what it must be answered.
struct Member {
  std::string name;
  std::function<StoreOutcome(AccountStore&)> call;
  StoreOutcome expected;
};

// Runs every member on a thread of its own, all at once; gives their outcomes in order.
std::vector<StoreOutcome> RunTogether(AccountStore& store, BatchGate& gate, const std::vector<Member>& members) {
  gate.Arm();
  std::vector<StoreOutcome> outcomes(members.size(), StoreOutcome::Failed);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < members.size(); ++i) {
    threads.emplace_back([&, i] { outcomes[i] = members[i].call(store); });
  }
  for (auto& thread : threads) thread.join();
  return outcomes;
}

class AccountStoreTest : public ::testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    if (GetParam() == Engine::Postgres && !test::PostgresAvailable()) GTEST_SKIP() << test::PostgresSkipReason();
    folder_ = test::MakeTempFolder("dg-account-store");
    std::string why;
    const auto database = test::FreshDatabase(GetParam(), folder_, &why);
    ASSERT_TRUE(database.has_value()) << why;
    database_ = *database;
  }

  // Another server instance on the same database, reading `clock_`.
  std::unique_ptr<AccountStore> Instance(StoreOptions options = {}) {
    std::string error;
    options.clock = &clock_;
    auto store = AccountStore::Open(database_, &error, options);
    EXPECT_NE(store, nullptr) << error;
    return store;
  }

  std::string folder_;
  std::string database_;
  ManualWallClock clock_{kNow * 1000};
};

TEST_P(AccountStoreTest, AnOperatorsChangeReachesEveryInstanceWithinASecond) {
  auto changing = Instance();
  auto serving = Instance();
  ASSERT_TRUE(changing && serving);
  const std::string uid = changing->CreateAccount(kNow).value.uid;

  struct Case {
    std::string name;
    std::function<bool(AccountStore&)> change;
    std::function<bool(const LoginRecord&)> seen;
  };
  const Case cases[] = {
      {"cash-out off", [](AccountStore& s) { return s.SetCashOut(false); },
       [](const LoginRecord& r) { return !r.switches.cashOut; }},
      {"forced version",
       [](AccountStore& s) {
         return s.SetForceVersion({"2.0.0", "https://example.org/get"});
       },
       [](const LoginRecord& r) {
         return r.switches.force.version == "2.0.0" && r.switches.force.url == "https://example.org/get";
       }},
      {"blacklisted", [&](AccountStore& s) { return s.SetBlackListed(uid, true); },
       [](const LoginRecord& r) { return r.account.blackListed; }},
      {"cash-out on again", [](AccountStore& s) { return s.SetCashOut(true); },
       [](const LoginRecord& r) { return r.switches.cashOut; }},
      {"version cleared", [](AccountStore& s) { return s.SetForceVersion({}); },
       [](const LoginRecord& r) { return r.switches.force.version.empty() && r.switches.force.url.empty(); }},
  };
  for (const auto& c : cases) {
    // The serving instance has just answered a login, so its switches are fresh in memory.
    ASSERT_TRUE(serving->RecordLogin(uid, kNow).done()) << c.name;
    ASSERT_TRUE(c.change(*changing)) << c.name;
    // The instance that made the change answers it at once ...
    const auto own = changing->RecordLogin(uid, kNow);
    ASSERT_TRUE(own.done()) << c.name;
    EXPECT_TRUE(c.seen(own.value)) << c.name << " (the changing instance)";
    // ... and every other one within a second.
    clock_.AdvanceSeconds(1);
    const auto other = serving->RecordLogin(uid, kNow);
    ASSERT_TRUE(other.done()) << c.name;
    EXPECT_TRUE(c.seen(other.value)) << c.name << " (another instance)";
  }
  const auto read = serving->ReadSwitches();
  ASSERT_TRUE(read.has_value());
  EXPECT_TRUE(read->cashOut);
  EXPECT_TRUE(read->force.version.empty());
}

// Claims `sign` on `route` the way the service's request on that route does.
StoreOutcome ClaimOn(AccountStore& store, const std::string& route, const std::string& uid, const std::string& sign) {
  const SignClaim claim{route, sign, kNow + 300};
  if (route == "login") return store.RecordLogin(uid, kNow, &claim).outcome;
  if (route == "userinfo") return store.RecordUserInfoRequest(uid, &claim).outcome;
  return store.CreateAccount(kNow, &claim).outcome;
}

TEST_P(AccountStoreTest, ASignIsTakenOnceWhateverTheRouteAndInstance) {
  auto first = Instance();
  auto second = Instance();
  ASSERT_TRUE(first && second);
  const std::string uid = first->CreateAccount(kNow).value.uid;
  struct Case {
    std::vector<std::string> routes;  // in turn, alternating between the two instances
    StoreOutcome last;                // what the last of them is answered
  };
  const Case cases[] = {
      {{"login", "login"}, StoreOutcome::Replayed},
      {{"userinfo", "userinfo"}, StoreOutcome::Replayed},
      {{"register", "register"}, StoreOutcome::Replayed},
      // The game's own pair: the user-info request right after a login, same parameters.
      {{"login", "userinfo"}, StoreOutcome::Done},
      {{"login", "userinfo", "userinfo"}, StoreOutcome::Replayed},
      {{"login", "userinfo", "login"}, StoreOutcome::Replayed},
      {{"userinfo", "login"}, StoreOutcome::Replayed},
      // A login's sign never opens an account, nor a registration's a login.
      {{"login", "register"}, StoreOutcome::Replayed},
      {{"login", "userinfo", "register"}, StoreOutcome::Replayed},
      {{"userinfo", "register"}, StoreOutcome::Replayed},
      {{"register", "login"}, StoreOutcome::Replayed},
      {{"register", "userinfo"}, StoreOutcome::Replayed},
  };
  int64_t logins = 0;
  int64_t infos = 0;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    std::string name;
    for (const std::string& route : c.routes) name += route + " ";
    const std::string sign = "sign-" + std::to_string(i);
    for (size_t step = 0; step < c.routes.size(); ++step) {
      AccountStore& instance = step % 2 == 0 ? *first : *second;
      const StoreOutcome outcome = ClaimOn(instance, c.routes[step], uid, sign);
      const StoreOutcome expected = step + 1 == c.routes.size() ? c.last : StoreOutcome::Done;
      EXPECT_EQ(outcome, expected) << name << "step " << step;
      if (outcome == StoreOutcome::Done) {
        logins += c.routes[step] == "login";
        infos += c.routes[step] == "userinfo";
      }
    }
  }
  // A refused claim wrote nothing.
  EXPECT_EQ(first->Find(uid)->logins, logins);
  EXPECT_EQ(second->Find(uid)->userInfoRequests, infos);
}

// Seconds since the epoch on this machine, which the test database shares.
int64_t MachineNow() { return static_cast<int64_t>(std::time(nullptr)); }

TEST_P(AccountStoreTest, UsedSignsArePrunedOffTheRequestPathByTheDatabasesClock) {
  // This instance's clock runs a day ahead of the database's.
  clock_.SetUnixMillis((MachineNow() + 86400) * 1000);
  StoreOptions options;
  options.pruneBatch = 1000;
  std::vector<int64_t> runs;
  std::mutex runsMutex;
  options.pruned = [&](int64_t deleted) {
    std::lock_guard lock(runsMutex);
    runs.push_back(deleted);
  };
  auto store = Instance(options);
  ASSERT_TRUE(store);
  const std::string uid = store->CreateAccount(kNow).value.uid;
  // Signs whose window ended an hour ago, more than one batch of them, and one still in it.
  const int64_t hourAgo = MachineNow() - 3600;
  ASSERT_TRUE(test::DatabaseExec(GetParam(), database_,
                                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2500)"
                                 " INSERT INTO used_signs (route, sign, expires_at, routes)"
                                 " SELECT '*', 'old-' || i, " +
                                     std::to_string(hourAgo) + ", 'login' FROM n"));
  const SignClaim live{"login", "live", MachineNow() + 60};
  const int64_t aheadNow = clock_.NowUnixMillis() / 1000;
  ASSERT_EQ(store->RecordLogin(uid, aheadNow, &live).outcome, StoreOutcome::Done);
  const SignClaim another{"login", "another", MachineNow() + 60};
  ASSERT_EQ(store->RecordLogin(uid, aheadNow, &another).outcome, StoreOutcome::Done);
  EXPECT_EQ(test::DatabaseValue(GetParam(), database_, "SELECT count(*) FROM used_signs"), "2502")
      << "a login prunes nothing";

  EXPECT_EQ(store->PruneUsedSigns(), 2500);
  EXPECT_EQ(runs, std::vector<int64_t>{2500});
  // The instance's clock a day ahead kept nothing from being remembered.
  EXPECT_EQ(store->RecordLogin(uid, aheadNow, &live).outcome, StoreOutcome::Replayed);
  EXPECT_EQ(store->PruneUsedSigns(), 0);
  EXPECT_EQ(test::DatabaseValue(GetParam(), database_, "SELECT count(*) FROM used_signs"), "2");
}

TEST_P(AccountStoreTest, AServingStorePrunesUsedSignsOnItsOwnThread) {
  std::mutex mutex;
  std::condition_variable ran;
  int64_t deleted = -1;
  StoreOptions options;
  options.pruneEveryMillis = 10;
  options.pruned = [&](int64_t rows) {
    std::lock_guard lock(mutex);
    if (rows > 0) deleted = rows;
    ran.notify_all();
  };
  auto store = Instance(options);
  ASSERT_TRUE(store);
  ASSERT_TRUE(test::DatabaseExec(GetParam(), database_,
                                 "INSERT INTO used_signs (route, sign, expires_at, routes) VALUES ('*', 'old', " +
                                     std::to_string(MachineNow() - 3600) + ", 'login')"));
  std::unique_lock lock(mutex);
  EXPECT_TRUE(ran.wait_for(lock, std::chrono::seconds(30), [&] { return deleted > 0; }));
  EXPECT_EQ(deleted, 1);
}

// The pool keeps to its maximum however many threads ask at once (the others wait for a
// connection given back), and closes a connection left idle past its timeout, measured on
// the store's clock.
TEST_P(AccountStoreTest, ThePoolKeepsToItsMaximumAndClosesIdleConnections) {
  StoreOptions options;
  options.poolMax = 2;
  options.idleMillis = 60000;
  auto store = Instance(options);
  ASSERT_TRUE(store);
  const std::string uid = store->CreateAccount(kNow).value.uid;
  std::vector<std::thread> threads;
  std::atomic<int> done{0};
  for (int t = 0; t < 12; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 10; ++i) {
        const SignClaim claim{"login", "pool-" + std::to_string(t) + "-" + std::to_string(i), kNow + 300};
        if (store->RecordLogin(uid, kNow, &claim).done()) ++done;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(done.load(), 120) << store->LastError();
  EXPECT_EQ(store->Find(uid)->logins, 120);
  AccountStore::PoolCounts pool = store->Pool();
  EXPECT_LE(pool.made, 2);
  EXPECT_LE(pool.open, 2);
  EXPECT_EQ(pool.open, pool.idle);

  // A minute idle: the next request closes the old connections and makes a new one.
  const int64_t madeBefore = pool.made;
  clock_.AdvanceSeconds(59);
  ASSERT_TRUE(store->Find(uid).has_value());
  EXPECT_EQ(store->Pool().made, madeBefore) << "closed before its time";
  clock_.AdvanceSeconds(61);
  ASSERT_TRUE(store->Find(uid).has_value());
  pool = store->Pool();
  EXPECT_EQ(pool.made, madeBefore + 1);
  EXPECT_EQ(pool.open, 1);
}

TEST_P(AccountStoreTest, ManyThreadsLogInAtOnceAndEveryLoginCounts) {
  auto store = Instance();
  ASSERT_TRUE(store);
  const std::string uid = store->CreateAccount(kNow).value.uid;
  constexpr int kThreads = 8;
  constexpr int kLoginsEach = 25;
  std::vector<int> failures(kThreads, 0);
  // The count each login was answered with: every one from 1 to the total exactly once,
  // however the logins were run together.
  std::vector<std::vector<int64_t>> answered(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kLoginsEach; ++i) {
        const SignClaim claim{"login", std::to_string(t) + "-" + std::to_string(i), kNow + 300};
        const auto login = store->RecordLogin(uid, kNow, &claim);
        if (!login.done()) ++failures[static_cast<size_t>(t)];
        answered[static_cast<size_t>(t)].push_back(login.value.account.logins);
        if (!store->Find(uid).has_value()) ++failures[static_cast<size_t>(t)];
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t)
    EXPECT_EQ(failures[static_cast<size_t>(t)], 0) << "thread " << t << ": " << store->LastError();
  EXPECT_EQ(store->Find(uid)->logins, kThreads * kLoginsEach);
  std::vector<int64_t> all;
  for (const auto& counts : answered) all.insert(all.end(), counts.begin(), counts.end());
  std::sort(all.begin(), all.end());
  std::vector<int64_t> expected(all.size());
  std::iota(expected.begin(), expected.end(), 1);
  EXPECT_EQ(all, expected);
}

TEST_P(AccountStoreTest, AMemberOfABatchThatDoesNotCommitUndoesOnlyItself) {
  BatchGate gate(6);
  StoreOptions options;
  gate.Attach(options);
  auto store = Instance(options);
  ASSERT_TRUE(store);
  const std::string uid = store->CreateAccount(kNow).value.uid;
  const std::string refused = store->CreateAccount(kNow).value.uid;
  const SignClaim used{"login", "used", kNow + 300};
  ASSERT_TRUE(store->RecordLogin(uid, kNow, &used).done());
  // The database refuses to count the logins of one account (a statement that fails).
  ASSERT_TRUE(test::DatabaseExec(
      GetParam(), database_,
      GetParam() == Engine::Sqlite
          ? "CREATE TRIGGER refuse BEFORE UPDATE ON accounts WHEN OLD.uid = '" + refused +
                "' BEGIN SELECT RAISE(ABORT, 'refused'); END"
          : "CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN RAISE EXCEPTION 'refused'; END$$;"
            "CREATE TRIGGER refuse BEFORE UPDATE ON accounts FOR EACH ROW WHEN (OLD.uid = '" +
                refused + "') EXECUTE FUNCTION refuse()"));

  std::string created;
  const SignClaim s1{"login", "s1", kNow + 300}, s2{"login", "s2", kNow + 300}, s3{"login", "s3", kNow + 300},
      s4{"login", "s4", kNow + 300}, s5{"userinfo", "s5", kNow + 300};
  const std::vector<Member> members = {
      {"a login", [&](AccountStore& s) { return s.RecordLogin(uid, kNow, &s1).outcome; }, StoreOutcome::Done},
      {"a replayed sign", [&](AccountStore& s) { return s.RecordLogin(uid, kNow, &used).outcome; },
       StoreOutcome::Replayed},
      {"no such account", [&](AccountStore& s) { return s.RecordLogin("ffffffffffffffff", kNow, &s2).outcome; },
       StoreOutcome::NoAccount},
      {"a statement that fails", [&](AccountStore& s) { return s.RecordLogin(refused, kNow, &s3).outcome; },
       StoreOutcome::Failed},
      {"a new account logged in",
       [&](AccountStore& s) {
         const auto login = s.CreateAccountAndLogIn(kNow, &s4);
         created = login.value.account.uid;
         return login.outcome;
       },
       StoreOutcome::Done},
      {"user info", [&](AccountStore& s) { return s.RecordUserInfoRequest(uid, &s5).outcome; }, StoreOutcome::Done},
  };
  const std::vector<StoreOutcome> outcomes = RunTogether(*store, gate, members);
  for (size_t i = 0; i < members.size(); ++i) EXPECT_EQ(outcomes[i], members[i].expected) << members[i].name;

  // The others are stored; the refused ones left their signs unused.
  EXPECT_EQ(store->Find(uid)->logins, 2);
  EXPECT_EQ(store->Find(uid)->userInfoRequests, 1);
  ASSERT_TRUE(store->Find(created).has_value());
  EXPECT_EQ(store->Find(created)->logins, 1);
  EXPECT_EQ(store->Find(refused)->logins, 0);
  EXPECT_EQ(test::DatabaseValue(GetParam(), database_, "SELECT count(*) FROM used_signs").value(), "4");
  EXPECT_EQ(test::DatabaseValue(GetParam(), database_,
                                "SELECT count(*) FROM used_signs WHERE sign IN ('s1', 's4', 's5', 'used')")
                .value(),
            "4");
}

TEST_P(AccountStoreTest, ACommitThatFailsFailsEveryMemberAndStoresNone) {
  BatchGate gate(4);
  StoreOptions options;
  gate.Attach(options);
  // Every change to an account leaves a row whose check waits for the COMMIT, and fails it.
  if (GetParam() == Engine::Sqlite) options.connectionSetup = "PRAGMA foreign_keys = ON";
  auto store = Instance(options);
  ASSERT_TRUE(store);
  const std::string first = store->CreateAccount(kNow).value.uid;
  const std::string second = store->CreateAccount(kNow).value.uid;
  ASSERT_TRUE(test::DatabaseExec(
      GetParam(), database_,
      std::string("CREATE TABLE orphans (parent TEXT REFERENCES accounts (uid) DEFERRABLE INITIALLY DEFERRED);") +
          (GetParam() == Engine::Sqlite
               ? "CREATE TRIGGER orphan AFTER UPDATE ON accounts BEGIN INSERT INTO orphans VALUES ('nobody'); END"
               : "CREATE FUNCTION orphan() RETURNS trigger LANGUAGE plpgsql AS "
                 "$$BEGIN INSERT INTO orphans VALUES ('nobody'); RETURN NULL; END$$;"
                 "CREATE TRIGGER orphan AFTER UPDATE ON accounts FOR EACH ROW EXECUTE FUNCTION orphan()")));

  const SignClaim s1{"login", "s1", kNow + 300}, s2{"login", "s2", kNow + 300}, s3{"userinfo", "s3", kNow + 300},
      s4{"login", "s4", kNow + 300};
  const std::vector<Member> members = {
      {"a login", [&](AccountStore& s) { return s.RecordLogin(first, kNow, &s1).outcome; }, StoreOutcome::Failed},
      {"another login", [&](AccountStore& s) { return s.RecordLogin(second, kNow, &s2).outcome; },
       StoreOutcome::Failed},
      {"user info", [&](AccountStore& s) { return s.RecordUserInfoRequest(first, &s3).outcome; }, StoreOutcome::Failed},
      {"a new account logged in", [&](AccountStore& s) { return s.CreateAccountAndLogIn(kNow, &s4).outcome; },
       StoreOutcome::Failed},
  };
  const std::vector<StoreOutcome> outcomes = RunTogether(*store, gate, members);
  for (size_t i = 0; i < members.size(); ++i) EXPECT_EQ(outcomes[i], members[i].expected) << members[i].name;

  EXPECT_EQ(test::DatabaseValue(GetParam(), database_, "SELECT count(*) FROM accounts").value(), "2");
  EXPECT_EQ(test::DatabaseValue(GetParam(), database_, "SELECT sum(logins + userinfo_requests) FROM accounts").value(),
            "0");
  EXPECT_EQ(test::DatabaseValue(GetParam(), database_, "SELECT count(*) FROM used_signs").value(), "0");
  // The store goes on: once the database takes the changes again, the same signs are good.
  ASSERT_TRUE(test::DatabaseExec(
      GetParam(), database_, "DROP TRIGGER orphan" + std::string(GetParam() == Engine::Sqlite ? "" : " ON accounts")));
  EXPECT_EQ(store->RecordLogin(first, kNow, &s1).outcome, StoreOutcome::Done) << store->LastError();
  EXPECT_EQ(store->Find(first)->logins, 1);
}

TEST_P(AccountStoreTest, OneSignSentByManyThreadsAtOnceLogsInOnce) {
  auto first = Instance();
  auto second = Instance();
  ASSERT_TRUE(first && second);
  const std::string uid = first->CreateAccount(kNow).value.uid;
  const SignClaim claim{"login", "the-same-sign", kNow + 300};
  constexpr int kThreads = 8;
  std::vector<StoreOutcome> outcomes(kThreads, StoreOutcome::Failed);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      AccountStore& store = t % 2 == 0 ? *first : *second;
      outcomes[static_cast<size_t>(t)] = store.RecordLogin(uid, kNow, &claim).outcome;
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(std::count(outcomes.begin(), outcomes.end(), StoreOutcome::Done), 1);
  EXPECT_EQ(std::count(outcomes.begin(), outcomes.end(), StoreOutcome::Replayed), kThreads - 1);
  EXPECT_EQ(first->Find(uid)->logins, 1);
}

TEST_P(AccountStoreTest, TheSchemaIsVersionedAndANewerOneRefused) {
  // Instances starting at once on an empty database: one migrates, the others find it done.
  std::vector<std::unique_ptr<AccountStore>> stores(4);
  std::vector<std::string> errors(stores.size());
  {
    std::vector<std::thread> threads;
    for (size_t i = 0; i < stores.size(); ++i) {
      threads.emplace_back([&, i] { stores[i] = AccountStore::Open(database_, &errors[i]); });
    }
    for (auto& thread : threads) thread.join();
  }
  for (size_t i = 0; i < stores.size(); ++i) ASSERT_NE(stores[i], nullptr) << errors[i];
  EXPECT_EQ(test::DatabaseValue(GetParam(), database_, "SELECT version FROM schema_version").value(), "5");
  const std::string uid = stores[0]->CreateAccount(kNow).value.uid;
  stores.clear();

  // Reopening keeps what is there.
  ASSERT_NE(Instance(), nullptr);
  EXPECT_TRUE(Instance()->Find(uid).has_value());

  // A database from a newer server is left alone.
  ASSERT_TRUE(test::DatabaseExec(GetParam(), database_, "UPDATE schema_version SET version = 99"));
  std::string error;
  EXPECT_EQ(AccountStore::Open(database_, &error), nullptr);
  EXPECT_NE(error.find("schema version 99 is newer than this server"), std::string::npos) << error;
}

// A signed login's outcomes, whichever way an engine runs it (PostgreSQL in one statement,
// SQLite in a transaction of its parts): a refused or failed login leaves its sign unused
// and the account as it was.
TEST_P(AccountStoreTest, ASignedLoginIsDoneRefusedOrFailedAndOnlyADoneOneUsesItsSign) {
  auto store = Instance();
  ASSERT_TRUE(store);
  const std::string uid = store->CreateAccount(kNow).value.uid;
  const std::string unknown = "ffffffffffffffff";
  StoreOptions readOnlyOptions;
  readOnlyOptions.connectionSetup =
      GetParam() == Engine::Sqlite ? "PRAGMA query_only = ON" : "SET default_transaction_read_only = on";
  std::string error;
  auto readOnly = AccountStore::Open(database_, &error, readOnlyOptions);
  ASSERT_NE(readOnly, nullptr) << error;
  ASSERT_TRUE(store->SetCashOut(false));

  struct Case {
    std::string name;
    AccountStore* store;
    std::string uid;
    std::string sign;
    StoreOutcome outcome;
    int64_t logins;  // the account's logins afterwards
    bool signUsed;   // whether the sign is remembered afterwards
  };
  const Case cases[] = {
      {"a new sign", store.get(), uid, "s1", StoreOutcome::Done, 1, true},
      {"the same sign again", store.get(), uid, "s1", StoreOutcome::Replayed, 1, true},
      {"no such account", store.get(), unknown, "s2", StoreOutcome::NoAccount, 1, false},
      {"no such account, a used sign", store.get(), unknown, "s1", StoreOutcome::Replayed, 1, true},
      {"the database refuses to write", readOnly.get(), uid, "s3", StoreOutcome::Failed, 1, false},
      {"that sign once the database writes", store.get(), uid, "s3", StoreOutcome::Done, 2, true},
      {"the sign the unknown account was refused", store.get(), uid, "s2", StoreOutcome::Done, 3, true},
  };
  for (const auto& c : cases) {
    const SignClaim claim{"login", c.sign, kNow + 300};
    const auto login = c.store->RecordLogin(c.uid, kNow, &claim);
    EXPECT_EQ(login.outcome, c.outcome) << c.name << ": " << c.store->LastError();
    if (login.done()) {
      EXPECT_EQ(login.value.account.uid, uid) << c.name;
      EXPECT_EQ(login.value.account.logins, c.logins) << c.name;
      EXPECT_FALSE(login.value.switches.cashOut) << c.name;
    }
    EXPECT_EQ(store->Find(uid)->logins, c.logins) << c.name;
    EXPECT_EQ(test::DatabaseValue(GetParam(), database_,
                                  "SELECT count(*) FROM used_signs WHERE route = '*' AND sign = '" + c.sign + "'"),
              c.signUsed ? "1" : "0")
        << c.name;
  }
  EXPECT_EQ(test::DatabaseValue(GetParam(), database_, "SELECT last_login_at FROM accounts WHERE uid = '" + uid + "'"),
            std::to_string(kNow));
}

namespace {

// A database as the server wrote it at `version` (2 or 3, whose tables are the same), with
// accounts, switches, a used sign and one whose window has ended.
std::string EarlierDatabase(Engine engine, int version) {
  std::string script =
      "CREATE TABLE accounts (uid TEXT PRIMARY KEY NOT NULL, invitation_code TEXT NOT NULL,"
      " created_at BIGINT NOT NULL, black_listed INTEGER NOT NULL DEFAULT 0, logins BIGINT NOT NULL DEFAULT 0,"
      " last_login_at BIGINT, userinfo_requests BIGINT NOT NULL DEFAULT 0);"
      "CREATE TABLE switches (name TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL);"
      "CREATE TABLE switch_changes (id INTEGER PRIMARY KEY NOT NULL CHECK (id = 1), serial BIGINT NOT NULL);"
      "INSERT INTO switch_changes (id, serial) VALUES (1, 4);"
      "CREATE TABLE used_signs (route TEXT NOT NULL, sign TEXT NOT NULL, expires_at BIGINT NOT NULL,"
      " PRIMARY KEY (route, sign));"
      "CREATE INDEX used_signs_by_expiry ON used_signs (expires_at);"
      "CREATE TABLE schema_version (version BIGINT NOT NULL);"
      "INSERT INTO schema_version (version) VALUES (" +
      std::to_string(version) +
      ");"
      "INSERT INTO accounts (uid, invitation_code, created_at, logins) VALUES"
      " ('00112233445566aa', 'ABCDEFGH', 1767225600, 7), ('00112233445566bb', 'JKLMNPQR', 1767225600, 0);"
      "INSERT INTO switches VALUES ('cash_out', 'off'), ('force_version', '3.1.0');"
      "INSERT INTO used_signs VALUES ('login', 'used', " +
      std::to_string(kNow + 300) +
      "),"
      " ('login', 'ended', " +
      std::to_string(kNow - 1) + ");";
  if (engine == Engine::Sqlite) script += "PRAGMA user_version = " + std::to_string(version) + ";";
  return script;
}

}  // namespace

// A database written by the server before its third schema version: all of it is kept, and
// PostgreSQL leaves room on the accounts' pages for the update every login makes.
TEST_P(AccountStoreTest, ADatabaseOfTheSecondVersionIsBroughtUpToDate) {
  ASSERT_TRUE(test::DatabaseExec(GetParam(), database_, EarlierDatabase(GetParam(), 2)));

  auto store = Instance();
  ASSERT_TRUE(store);
  EXPECT_EQ(test::DatabaseValue(GetParam(), database_, "SELECT version FROM schema_version").value(), "5");
  if (GetParam() == Engine::Postgres) {
    EXPECT_EQ(test::DatabaseValue(GetParam(), database_,
                                  "SELECT array_to_string(reloptions, ',') FROM pg_class"
                                  " WHERE oid = 'accounts'::regclass"),
              "fillfactor=80");
  }
  const SignClaim used{"login", "used", kNow + 300};
  EXPECT_EQ(store->RecordLogin("00112233445566aa", kNow, &used).outcome, StoreOutcome::Replayed);
  const SignClaim fresh{"login", "fresh", kNow + 300};
  const auto login = store->RecordLogin("00112233445566aa", kNow, &fresh);
  ASSERT_TRUE(login.done()) << store->LastError();
  EXPECT_EQ(login.value.account.invitationCode, "ABCDEFGH");
  EXPECT_EQ(login.value.account.logins, 8);
  EXPECT_FALSE(login.value.switches.cashOut);
  EXPECT_EQ(login.value.switches.force.version, "3.1.0");
  EXPECT_EQ(store->Find("00112233445566bb")->invitationCode, "JKLMNPQR");
}

INSTANTIATE_TEST_SUITE_P(Engines, AccountStoreTest, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         test::EngineName);

// A file written by the server before switches were polled and signs remembered: its
// accounts and switches are kept, and the new tables are added.
TEST(AccountStoreMigration, AFileOfTheFirstVersionIsBroughtUpToDate) {
  const std::string folder = test::MakeTempFolder("dg-account-store-v1");
  const std::string path = folder + "/accounts.sqlite";
  ASSERT_TRUE(test::DatabaseExec(Engine::Sqlite, path,
                                 "CREATE TABLE accounts (uid TEXT PRIMARY KEY NOT NULL, invitation_code TEXT NOT NULL,"
                                 " created_at INTEGER NOT NULL, black_listed INTEGER NOT NULL DEFAULT 0,"
                                 " logins INTEGER NOT NULL DEFAULT 0, last_login_at INTEGER,"
                                 " userinfo_requests INTEGER NOT NULL DEFAULT 0);"
                                 "CREATE TABLE switches (name TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL);"
                                 "INSERT INTO accounts (uid, invitation_code, created_at, black_listed, logins)"
                                 " VALUES ('00112233445566aa', 'ABCDEFGH', 1767225600, 1, 7);"
                                 "INSERT INTO switches VALUES ('cash_out', 'off');"
                                 "PRAGMA user_version = 1;"));
  std::string error;
  auto store = AccountStore::Open(path, &error);
  ASSERT_NE(store, nullptr) << error;
  const auto login = store->RecordLogin("00112233445566aa", kNow);
  ASSERT_TRUE(login.done()) << store->LastError();
  EXPECT_EQ(login.value.account.invitationCode, "ABCDEFGH");
  EXPECT_TRUE(login.value.account.blackListed);
  EXPECT_EQ(login.value.account.logins, 8);
  EXPECT_FALSE(login.value.switches.cashOut);
  const SignClaim claim{"login", "s", kNow + 300};
  EXPECT_EQ(store->RecordLogin("00112233445566aa", kNow, &claim).outcome, StoreOutcome::Done);
  EXPECT_EQ(store->RecordLogin("00112233445566aa", kNow, &claim).outcome, StoreOutcome::Replayed);
  EXPECT_EQ(test::DatabaseValue(Engine::Sqlite, path, "PRAGMA user_version").value(), "5");
}

// A file of the third version moves its used signs to a table keyed by (route, sign) alone:
// a sign used before is still refused, and the rest of the file is as it was.
TEST(AccountStoreMigration, AFileOfTheThirdVersionKeepsItsUsedSigns) {
  const std::string folder = test::MakeTempFolder("dg-account-store-v3");
  const std::string path = folder + "/accounts.sqlite";
  ASSERT_TRUE(test::DatabaseExec(Engine::Sqlite, path, EarlierDatabase(Engine::Sqlite, 3)));
  std::string error;
  auto store = AccountStore::Open(path, &error);
  ASSERT_NE(store, nullptr) << error;
  for (const char* query : {"SELECT version FROM schema_version", "PRAGMA user_version"}) {
    EXPECT_EQ(test::DatabaseValue(Engine::Sqlite, path, query).value(), "5") << query;
  }
  EXPECT_EQ(test::DatabaseValue(Engine::Sqlite, path,
                                "SELECT count(*) FROM sqlite_master WHERE name = 'used_signs'"
                                " AND sql LIKE '%WITHOUT ROWID%'"),
            "1");
  EXPECT_EQ(test::DatabaseValue(Engine::Sqlite, path, "SELECT count(*) FROM used_signs").value(), "2");

  const SignClaim fresh{"login", "fresh", kNow + 300};
  const auto login = store->RecordLogin("00112233445566aa", kNow, &fresh);
  ASSERT_TRUE(login.done()) << store->LastError();
  EXPECT_EQ(login.value.account.logins, 8);
  EXPECT_EQ(login.value.switches.force.version, "3.1.0");
  for (const char* sign : {"used", "fresh"}) {
    const SignClaim again{"login", sign, kNow + 300};
    EXPECT_EQ(store->RecordLogin("00112233445566aa", kNow, &again).outcome, StoreOutcome::Replayed) << sign;
  }
  EXPECT_EQ(store->Find("00112233445566aa")->logins, 8);
  EXPECT_EQ(test::DatabaseValue(Engine::Sqlite, path,
                                "SELECT group_concat(sign, ',') FROM"
                                " (SELECT sign FROM used_signs ORDER BY sign)"),
            "ended,fresh,used");
  EXPECT_EQ(test::DatabaseValue(Engine::Sqlite, path,
                                "SELECT count(*) FROM sqlite_master WHERE name = 'used_signs_by_expiry'"),
            "1");
}

// Requests only report how long the WAL has grown; a thread of the store's own checkpoints
// it, and stops with the store.
TEST(AccountStoreCheckpoints, TheWalIsCheckpointedOffTheRequestPath) {
  const std::string folder = test::MakeTempFolder("dg-account-store-wal");
  const std::string path = folder + "/accounts.sqlite";
  std::mutex mutex;
  std::condition_variable changed;
  bool held = true;  // the checkpointer waits after its first checkpoint until let go
  struct Checkpoint {
    int walFrames;
    int checkpointed;
    std::thread::id thread;
  };
  std::vector<Checkpoint> checkpoints;
  StoreOptions options;
  options.checkpointed = [&](int walFrames, int checkpointed) {
    std::unique_lock lock(mutex);
    checkpoints.push_back({walFrames, checkpointed, std::this_thread::get_id()});
    changed.notify_all();
    changed.wait(lock, [&] { return !held; });
  };
  std::string error;
  auto store = AccountStore::Open(path, &error, options);
  ASSERT_NE(store, nullptr) << error;
  const std::string uid = store->CreateAccount(kNow).value.uid;

  // With the checkpointer held, the logins' writes pile up in the WAL well past the size
  // at which a request would have checkpointed it itself.
  const auto walFrames = [&] {
    std::error_code failed;
    const auto bytes = std::filesystem::file_size(path + "-wal", failed);
    return failed ? 0 : static_cast<int64_t>((bytes - 32) / (4096 + 24));
  };
  const int64_t past = options.checkpointPages * 3 / 2;
  for (int i = 0; i < 20000 && walFrames() < past; ++i) {
    const SignClaim claim{"login", "sign-" + std::to_string(i), kNow + 300};
    ASSERT_TRUE(store->RecordLogin(uid, kNow, &claim).done()) << store->LastError();
  }
  ASSERT_GE(walFrames(), past);

  // Let go, the checkpointer copies all of it into the database, on its own thread.
  {
    std::unique_lock lock(mutex);
    held = false;
    changed.notify_all();
    changed.wait(lock, [&] {
      return std::any_of(checkpoints.begin(), checkpoints.end(),
                         [&](const Checkpoint& c) { return c.walFrames >= past && c.checkpointed == c.walFrames; });
    });
    for (const Checkpoint& c : checkpoints) EXPECT_NE(c.thread, std::this_thread::get_id());
  }
  // Closing the store stops the checkpointer (the close waits for it), and every login is
  // in the file.
  const int64_t logins = store->Find(uid)->logins;
  store.reset();
  const size_t atClose = checkpoints.size();
  EXPECT_EQ(test::DatabaseValue(Engine::Sqlite, path, "SELECT logins FROM accounts").value(), std::to_string(logins));
  std::lock_guard lock(mutex);
  EXPECT_EQ(checkpoints.size(), atClose);
}

TEST(AccountStoreDatabaseName, APasswordIsNeverShown) {
  struct Case {
    std::string database;
    std::string shown;
  };
  const Case cases[] = {
      {"postgresql://dg@127.0.0.1:5432/accounts", "postgresql://dg@127.0.0.1:5432/accounts"},
      {"postgresql://dg:s3cret@127.0.0.1:5432/accounts", "postgresql://dg:***@127.0.0.1:5432/accounts"},
      {"postgres://dg:s3:cr@et@localhost/accounts", "postgres://dg:***@et@localhost/accounts"},
      {"postgresql://localhost/accounts?user=dg&password=s3cret&sslmode=disable",
       "postgresql://localhost/accounts?user=dg&password=***&sslmode=disable"},
      {"postgresql://localhost/a@b", "postgresql://localhost/a@b"},
      {"/var/lib/accountd/accounts.sqlite", "/var/lib/accountd/accounts.sqlite"},
  };
  for (const auto& c : cases) EXPECT_EQ(DatabaseForDisplay(c.database), c.shown) << c.database;

  // A server that cannot be reached (nothing listens on port 1) is named without it.
  std::string error;
  EXPECT_EQ(AccountStore::Open("postgresql://dg:s3cret@127.0.0.1:1/accounts", &error), nullptr);
  EXPECT_NE(error.find("database postgresql://dg:***@127.0.0.1:1/accounts: cannot connect"), std::string::npos)
      << error;
  EXPECT_EQ(error.find("s3cret"), std::string::npos) << error;
}

}  // namespace
}  // namespace dg::accountd
