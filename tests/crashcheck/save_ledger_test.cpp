/*
 * Checks the judge that decides whether a save and the log of its commits obey the game's money
 * rules. Hand-built snapshots go first through CheckCommit, which compares a save before and after
 * one commit, and CheckState, which looks at a single save. Verify is then given a starting save,
 * a run's log and the save found afterwards, so replay and rules are tested together. The last
 * test takes its log from a real KeyValueStore, which ties the hand-written commit lines to the
 * format the store writes.
 */
#include "save_ledger.h"

#include "platform/log/log.h"
#include "platform/drivers/store/key_value_store.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace dg::save_ledger {
namespace {

// A save with 1250 dollars, 2600 diamonds, payout 3 at cost 18 and the listed records.
Snapshot Save(double dollars, int diamonds, std::vector<std::string> records = {}) {
  // A stream keeps six significant digits by default, so amounts used here must fit in that:
  // 1253.5 becomes "f:1253.5", but 1234567 would become "f:1.23457e+06".
  std::ostringstream text;  // as the store writes a float: its shortest exact form
  text << dollars;
  // Each value carries its type as a prefix: f for float, i for int, s for string. Cases that
  // overwrite a key must keep the prefix, since values are compared as text.
  Snapshot s{{"paypal", "f:" + text.str()},
             {"diamond", "i:" + std::to_string(diamonds)},
             {"MoneyStandard", "i:3"},
             {"CurUpgradeStandard", "i:18"},
             {"ExchangeRecord", "i:" + std::to_string(records.size())}};
  // Records are numbered from 0 and ExchangeRecord holds their count, so two records give "i:2"
  // with keys ExchangeRecord0 and ExchangeRecord1.
  for (size_t i = 0; i < records.size(); ++i) s["ExchangeRecord" + std::to_string(i)] = "s:" + records[i];
  return s;
}

// Hyphens separate a record's five fields, which is why the date is written with slashes. The
// three kTier texts share time, kind and amount and differ in the last two fields, so they stand
// for one order in different states.
const char* const kTier = "2026/12/24 10:00:00-Paypal-200-Pending-0";
const char* const kTierFailed = "2026/12/24 10:00:00-Paypal-200-Normal-0";
const char* const kTierPaid = "2026/12/24 10:00:00-Paypal-200-Success-100";
// A gift card is charged in diamonds, not dollars: this one for 100 costs 2000 diamonds, taking
// 2600 down to 600 in the cases below.
const char* const kCard = "2026/12/24 10:00:05-Amazon-100-Pending-0";
const char* const kNovice = "2026/12/24 09:00:00-Paypal-1000-Pending-0";

std::string Joined(const std::vector<std::string>& problems) {
  std::string out;
  for (const std::string& p : problems) out += p + "\n";
  return out;
}

// No problem when `problem` is empty; otherwise one that says it.
void ExpectProblem(const std::vector<std::string>& problems, const char* name, const std::string& problem) {
  // Comparing the joined text with "" makes a failure print each unexpected problem. The other
  // branch looks for a part of the text, so it also passes when further problems are reported
  // beside the named one.
  if (problem.empty()) EXPECT_EQ(Joined(problems), "") << name;
  else EXPECT_NE(Joined(problems).find(problem), std::string::npos) << name << ":\n" << Joined(problems);
}

struct CommitCase {
  const char* name;
  Snapshot before, after;
  const char* problem;  // a part of the one problem told; "" when the commit keeps the rules
};

TEST(SaveLedger, EachCommitMovesMoneyOnlyAsTheGameRulesAllow) {
  // A correct upgrade changes three keys in one commit: the payout goes from 3 to 4, the next cost
  // from 18 to 26, and the old cost of 18 is paid, 2600 - 18 = 2582. The two variants below each
  // break one part of that.
  Snapshot upgraded = Save(1250, 2582);
  upgraded["MoneyStandard"] = "i:4";
  upgraded["CurUpgradeStandard"] = "i:26";
  Snapshot upgradedFree = upgraded;
  upgradedFree["diamond"] = "i:2600";
  Snapshot costOnly = Save(1250, 2600);
  costOnly["CurUpgradeStandard"] = "i:26";

  // The change in a balance must equal what the change in orders accounts for. A new 200 order
  // takes 1250 to 1050; staying at 1250 or falling to 850 is reported, and a failed order must
  // give its 200 back. Dropping the failed order moves the card from index 1 to index 0 without a
  // problem, so records can't be matched by index. Small diamond losses are allowed: 2600 to 2594
  // passes, while 2600 to 2500 does not.
  const CommitCase cases[] = {
      {"a tap", Save(1250, 2600), Save(1250, 2603), ""},
      {"a reward in dollars", Save(1250, 2600), Save(1253.5, 2600), ""},
      {"an order with its dollars", Save(1250, 2600), Save(1050, 2600, {kTier}), ""},
      {"an order without its dollars", Save(1250, 2600), Save(1250, 2600, {kTier}),
       "withdrawal orders account for -200"},
      {"dollars without their order", Save(1250, 2600), Save(1050, 2600),
       "200 dollars left without a withdrawal order"},
      {"an order charged twice", Save(1250, 2600), Save(850, 2600, {kTier}), "changed by -400"},
      {"a gift card with its diamonds", Save(1250, 2600), Save(1250, 600, {kCard}), ""},
      {"a gift card without its diamonds", Save(1250, 2600), Save(1250, 2600, {kCard}), "account for -2000"},
      {"the novice order with its 1000 dollars", Save(1250, 2600), Save(250, 2600, {kNovice}), ""},
      {"a failed order with its dollars back", Save(1050, 2600, {kTier}), Save(1250, 2600, {kTierFailed}), ""},
      {"a failed order without its dollars", Save(1050, 2600, {kTier}), Save(1050, 2600, {kTierFailed}),
       "account for 200"},
      {"a paid order", Save(1050, 2600, {kTier}), Save(1050, 2600, {kTierPaid}), ""},
      {"a failed order dropped at a start", Save(1250, 2600, {kTierFailed, kCard}), Save(1250, 2600, {kCard}), ""},
      {"an open order lost", Save(1050, 2600, {kTier, kCard}), Save(1050, 2600, {kCard}), "in \"Pending\" vanished"},
      {"a paid order back to pending", Save(1050, 2600, {kTierPaid}), Save(1050, 2600, {kTier}),
       "from \"Success\" to \"Pending\""},
      {"an upgrade with its cost", Save(1250, 2600), upgraded, ""},
      {"an upgrade for nothing", Save(1250, 2600), upgradedFree, "costing 18 diamonds changed the diamonds by 0"},
      {"a cost raised without an upgrade", Save(1250, 2600), costOnly, "cost changed without an upgrade"},
      {"a level's diamonds taken back", Save(1250, 2600), Save(1250, 2594), ""},
      {"diamonds lost without a cause", Save(1250, 2600), Save(1250, 2500), "100 diamonds left"},
  };
  for (const CommitCase& c : cases) {
    std::vector<std::string> problems = CheckCommit(c.before, c.after);
    ExpectProblem(problems, c.name, c.problem);
  }
}

// Unlike a commit case, this holds one save, judged without knowing how it came about.
struct StateCase {
  const char* name;
  Snapshot save;
  const char* problem;
};

TEST(SaveLedger, AStateKeepsBalancesRecordsAndTheNoviceOrderSound) {
  Snapshot noviceOpen = Save(250, 2600, {kNovice});
  noviceOpen["NoviceRewardsState"] = "s:process";
  Snapshot noviceAlone = Save(1250, 2600);
  noviceAlone["NoviceRewardsState"] = "s:process";
  // The count says two but ExchangeRecord1 doesn't exist; the checker must report the gap as a
  // malformed record instead of stopping at the last record it finds.
  Snapshot countAhead = Save(1050, 2600, {kTier});
  countAhead["ExchangeRecord"] = "i:2";
  Snapshot boostsBelowZero = Save(1250, 2600);
  boostsBelowZero["AutoClick"] = "i:-1";

  const StateCase cases[] = {
      {"a sound save", Save(1050, 2600, {kTier, kCard}), ""},
      {"the novice order open with its record", noviceOpen, ""},
      {"dollars below zero", Save(-0.5, 2600), "the dollar balance is -0.5"},
      {"diamonds below zero", Save(1250, -3), "\"diamond\" is -3"},
      {"boost charges below zero", boostsBelowZero, "\"AutoClick\" is -1"},
      {"a malformed record", Save(1250, 2600, {"2026/12/24 10:00:00-Paypal-200-Pending"}), "not well-formed"},
      {"a count ahead of its records", countAhead, "\"ExchangeRecord1\" is not well-formed"},
      {"the novice order in process without its record", noviceAlone, "no open novice order"},
  };
  for (const StateCase& c : cases) {
    std::vector<std::string> problems = CheckState(c.save);
    ExpectProblem(problems, c.name, c.problem);
  }
}

// A run's log as the game writes it: a prefix, other lines between, two lines per commit.
std::string RunLog(const std::vector<std::string>& commitLines) {
  // This line belongs to no commit and isn't ASCII, so the log reader has to pass over it.
  std::string log = "[12:00:00.000] [info] 读取本地提现记录:0\n";
  for (const std::string& line : commitLines) log += "[12:00:00.001] [debug] store: " + line + "\n";
  return log;
}

// The JSON lists just the keys the commit changes. Count, record and dollars travel together, so
// replaying it on a balance of 1250 gives 1050 and one open order.
const std::string kOrderBegins =
    R"(commit 2 begins {"ExchangeRecord":"i:1","ExchangeRecord0":"s:2026/12/24 10:00:00-Paypal-200-Pending-0","paypal":"f:1050"})";

struct VerifyCase {
  const char* name;
  std::vector<std::string> lines;
  Snapshot stored;
  const char* problem;
};

TEST(SaveLedger, TheSaveHoldsEveryAcknowledgedCommitAndTheInterruptedOneWholeOrNotAtAll) {
  // These are the saves after none, one and both of the commits: the tap adds 2 diamonds, then the
  // order takes 200 dollars.
  const Snapshot start = Save(1250, 2600);
  const Snapshot tapped = Save(1250, 2602);
  const Snapshot ordered = Save(1050, 2602, {kTier});
  const std::string tap = R"(commit 1 begins {"diamond":"i:2602"})";
  // "done" makes a commit binding, "undone" cancels it, and a begin line with neither leaves two
  // valid results, so the same log is accepted with both ordered and tapped. A begin line cut off
  // inside its JSON counts for nothing here. Matching the replay isn't enough: the commit to 1000
  // dollars agrees with the stored save but still breaks the rule on unexplained dollars.
  const VerifyCase cases[] = {
      {"killed before any commit", {}, start, ""},
      {"both commits acknowledged", {tap, "commit 1 done", kOrderBegins, "commit 2 done"}, ordered, ""},
      {"the interrupted commit reached the file", {tap, "commit 1 done", kOrderBegins}, ordered, ""},
      {"the interrupted commit did not", {tap, "commit 1 done", kOrderBegins}, tapped, ""},
      {"a failed commit is not expected", {tap, "commit 1 done", kOrderBegins, "commit 2 undone"}, tapped, ""},
      {"the last line cut short by the kill", {tap, "commit 1 done", R"(commit 2 begins {"Exchange)"}, tapped, ""},
      {"an acknowledged commit lost",
       {tap, "commit 1 done", kOrderBegins, "commit 2 done"},
       tapped,
       "\"paypal\" is f:1250 in the save but f:1050 was acknowledged"},
      {"a change nobody acknowledged", {tap, "commit 1 done"}, Save(1250, 2700), "i:2700 in the save but i:2602"},
      {"an acknowledged commit that broke the rules",
       {R"(commit 1 begins {"paypal":"f:1000"})", "commit 1 done"},
       Save(1000, 2600),
       "commit 1: 250 dollars left without a withdrawal order"},
      {"a line out of order", {tap, "commit 5 done"}, start, "commit 5 is told done but did not begin"},
  };
  for (const VerifyCase& c : cases) {
    Verdict v = Verify(start, RunLog(c.lines), c.stored);
    ExpectProblem(v.problems, c.name, c.problem);
  }
}

// A save with `extra` keys over Save(1250, diamonds).
Snapshot With(int diamonds, const std::map<std::string, std::string>& extra, double dollars = 1250) {
  Snapshot s = Save(dollars, diamonds);
  // Assignment replaces a key Save already wrote, where insert would keep the old value.
  for (const auto& [key, value] : extra) s[key] = value;
  return s;
}

// What a watched video earns is paid exactly once: owed in the commit that earns it, paid
// exactly by the one that clears it.
TEST(SaveLedger, AnOwedRewardIsPaidExactlyAsOwed) {
  // A debt must be settled in full by the commit that removes its key: 40 owed takes 2600 to 2640,
  // and 2680 is reported as 80 paid. A debt may also change form, as when prize 3 becomes an offer
  // of 5000 or an offer of 1000 becomes 2000 owed diamonds. The presence of the key marks the
  // debt, not its number, since prize 0 can be left unpaid too.
  const CommitCase cases[] = {
      {"claimed diamonds owed", Save(1250, 2600), With(2600, {{"OwedDiamonds", "i:40"}}), ""},
      {"and paid when they land", With(2600, {{"OwedDiamonds", "i:40"}}), Save(1250, 2640), ""},
      {"paid twice", With(2600, {{"OwedDiamonds", "i:40"}}), Save(1250, 2680), "40 owed diamonds were paid as 80"},
      {"dropped unpaid", With(2600, {{"OwedDiamonds", "i:40"}}), Save(1250, 2600), "40 owed diamonds were paid as 0"},
      {"paid at a start less an attempt's picked diamonds",
       With(2600, {{"OwedDiamonds", "i:40"}, {"LevelDiamondCells", "s:1:12,2"}}), Save(1250, 2638), ""},
      {"a preset offer claimed at double", With(2600, {{"OwedDiamondOffer", "i:1000"}}),
       With(2600, {{"OwedDiamonds", "i:2000"}}), ""},
      {"a preset offer claimed at another value", With(2600, {{"OwedDiamondOffer", "i:1000"}}),
       With(2600, {{"OwedDiamonds", "i:6"}}), "owed 1000-diamond offer owes 6 diamonds"},
      {"claimed dollars paid", With(2600, {{"OwedPaypal", "f:2.5"}}), Save(1252.5, 2600), ""},
      {"claimed dollars lost", With(2600, {{"OwedPaypal", "f:2.5"}}), Save(1250, 2600),
       "2.5 owed dollars were paid as 0"},
      {"a spin's prize owed with its spin", Save(1250, 2600),
       With(2600, {{"OwedSpinPrize", "i:6"}, {"SpinIndex", "i:1"}}), ""},
      {"a spin's prize owed without a spin", Save(1250, 2600), With(2600, {{"OwedSpinPrize", "i:6"}}),
       "prize is owed without a spin used"},
      {"an auto-earn prize paid", With(2600, {{"OwedSpinPrize", "i:6"}, {"AutoClick", "i:3"}}),
       With(2600, {{"AutoClick", "i:4"}}), ""},
      {"three double-earn uses paid as one", With(2600, {{"OwedSpinPrize", "i:7"}, {"DoubleClick", "i:3"}}),
       With(2600, {{"DoubleClick", "i:4"}}), "prize 7 left unpaid"},
      {"a diamond prize owed as its panel", With(2600, {{"OwedSpinPrize", "i:3"}}),
       With(2600, {{"OwedDiamondOffer", "i:5000"}}), ""},
      {"a PayPal prize dropped", With(2600, {{"OwedSpinPrize", "i:0"}}), Save(1250, 2600), "prize 0 left unpaid"},
  };
  for (const CommitCase& c : cases) ExpectProblem(CheckCommit(c.before, c.after), c.name, c.problem);
}

// What a kill left owed is paid by the next start, before play moves any money.
TEST(SaveLedger, TheNextStartPaysWhatAKillLeftOwed) {
  const Snapshot owed = With(2600, {{"OwedDiamonds", "i:40"}});
  // A null in a commit line deletes the key, so the debt disappears in the same commit that raises
  // the diamonds from 2600 to 2640.
  const std::string payment = R"(commit 1 begins {"OwedDiamonds":null,"diamond":"i:2640"})";
  const std::string tap = R"(commit 2 begins {"diamond":"i:2642"})";
  // This tap keeps the debt in place, so the commit itself loses nothing; what is wrong is that it
  // moves diamonds before the payment.
  const std::string tapFirst = R"(commit 1 begins {"diamond":"i:2602"})";
  const struct {
    const char* name;
    std::vector<std::string> lines;
    Snapshot stored;
    const char* problem;
  } cases[] = {
      {"paid first", {payment, "commit 1 done", tap, "commit 2 done"}, Save(1250, 2642), ""},
      {"killed before the start paid it", {}, owed, ""},
      {"play moved money first",
       {tapFirst, "commit 1 done"},
       With(2602, {{"OwedDiamonds", "i:40"}}),
       "\"OwedDiamonds\" owed at the start was not paid before play moved money"},
  };
  // This rule depends on the order of commits after a start, so it is checked through Verify with
  // the indebted save as the starting point.
  for (const auto& c : cases) ExpectProblem(Verify(owed, RunLog(c.lines), c.stored).problems, c.name, c.problem);
}

// The store's own lines, read back by the judge, give the save the store holds: every
// type, a text that needs escaping, a delete and a batch (a withdrawal with its dollars).
TEST(SaveLedger, TheStoresCommitLinesReadBackAsTheSaveItHolds) {
  // Declared before the store so that it is destroyed after it, while the store still has its
  // folder.
  testing::TempFolder folder;
  auto store = KeyValueStore::Open(folder.path());
  // These writes come before the capture starts, so they belong to the starting snapshot and not
  // to the replayed log.
  store->SetString("Email", "old");
  store->SetFloat("paypal", 1249.9f);
  const Snapshot before = Read(*store);
  LogCapture log;
  store->SetInt("diamond", 2600);
  // The whole batch must be logged as one commit; split up, the 200 dollars and their order would
  // fall into different commits and the count of 3 below would be wrong.
  store->Batch([](KeyValueStore& s) {
    s.SetFloat("paypal", 1049.9f);
    s.SetInt("ExchangeRecord", 1);
    s.SetString("ExchangeRecord0", "2026/12/24 10:00:00-Paypal-200-Pending-0");
    s.SetString("note", "quote \" backslash \\ tab \t 钻石");
  });
  store->DeleteKey("Email");
  std::string text;
  for (const std::string& line : log.Lines()) text += line + "\n";
  const Snapshot after = Read(*store);
  // The nearest float to 1049.9 is 1049.9000244140625, so this also checks that the shortest form
  // is written and not the widened value.
  EXPECT_EQ(after.at("paypal"), "f:1049.9");
  EXPECT_EQ(after.at("diamond"), "i:2600");
  EXPECT_EQ(after.count("Email"), 0u);

  CommitLog commits = ReadCommitLog(text);
  EXPECT_TRUE(commits.problems.empty());
  EXPECT_FALSE(commits.open);
  Snapshot replayed = before;
  // Commits are applied in log order on top of the earlier snapshot, because each line tells
  // changes and not the full save.
  for (const Commit& c : commits.done) replayed = Apply(replayed, c);
  EXPECT_EQ(replayed, after);
  Verdict v = Verify(before, text, after);
  EXPECT_EQ(Joined(v.problems), "");
  // One each for the SetInt, the batch and the delete.
  EXPECT_EQ(v.acknowledged, 3);
  EXPECT_FALSE(v.openCommitLanded);
}

}  // namespace
}  // namespace dg::save_ledger
