#pragma once
// What a save must hold after the game was killed at any moment, judged from outside:
// the store's own commit lines (platform/drivers/store/key_value_store.h) say what it acknowledged,
// and the game's rules say which changes of the balances each commit may make.
//
// A save is read as a snapshot: every key with its typed value as the commit lines write
// it ("i:12", "f:0.5", "s:text").
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace dg {

class KeyValueStore;

namespace save_ledger {

using Snapshot = std::map<std::string, std::string>;

// Every key of the store with its typed value.
Snapshot Read(const KeyValueStore& store);

// One commit as its lines told it: each key with its new typed value, nullopt when deleted.
struct Commit {
  uint64_t number = 0;
  std::map<std::string, std::optional<std::string>> changes;
};

// The commit lines of one run of the game, in order.
struct CommitLog {
  std::vector<Commit> done;           // told durable
  std::optional<Commit> open;         // begun but not told ended when the run stopped
  std::vector<std::string> problems;  // lines out of order or unreadable
};

// Reads the commit lines out of a run's log text (other lines are skipped). A last line
// cut short by the kill is not a problem: what it would have told had not happened yet.
CommitLog ReadCommitLog(const std::string& logText);

Snapshot Apply(Snapshot state, const Commit& commit);

// The problems of one state by the game's rules: balances and boost charges not negative,
// every listed withdrawal record well-formed, a novice order "process" only with its record.
std::vector<std::string> CheckState(const Snapshot& state);

// The problems of one commit from `before` to `after` by the game's rules: a withdrawal
// record appears only with exactly what it charges taken, fails only with exactly that given
// back, never vanishes unless it had failed; dollars leave only for a withdrawal; diamonds
// leave only for a withdrawal, an upgrade (its cost, with the payout one higher) or as the
// take-back of a level's diamonds (at most one per board cell).
std::vector<std::string> CheckCommit(const Snapshot& before, const Snapshot& after);

// The problems of one commit by the rule that what a watched video earns is paid exactly
// once (services/owed_rewards.h): owed diamonds or dollars leave the owed keys only into the
// balance, exactly (at a start less the diamonds an unfinished attempt gives back); a
// preset diamond offer is claimed at twice its value; a spin's prize is owed only with the
// spin that wins it and paid as the wheel's table says. CheckCommit applies it; the changes
// of the balances it is given are those the withdrawal records do not account for.
void RewardProblems(const Snapshot& before, const Snapshot& after, double dollarChange, long long diamondChange,
                    std::vector<std::string>* problems);

// The problems of a run's start: what a kill left owed (claimed diamonds and dollars, a spin's
// prize, an unfinished attempt's picked diamonds) is paid by the run's first commit that
// moves a balance or an owed reward. `states` are the save before each of the run's commits
// and after the last.
std::vector<std::string> StartProblems(const Snapshot& previous, const std::vector<Snapshot>& states);

// True when the save holds a reward its next start pays (StartProblems' keys).
bool OwesRewards(const Snapshot& save);

struct Verdict {
  std::vector<std::string> problems;  // empty: the save is what the game acknowledged
  int acknowledged = 0;               // commits told durable in this run
  bool interrupted = false;           // the kill fell inside a commit (begun, not ended)
  bool openCommitLanded = false;      // and that commit reached the file
};

// Judges the save `stored` found after a run whose log is `logText`, when the save held
// `previous` before that run: it must hold every acknowledged commit and nothing else, but
// the one the kill interrupted (all of it or none), and every commit and the final state
// must keep the game's rules, and its start must pay what the run before it left owed.
Verdict Verify(const Snapshot& previous, const std::string& logText, const Snapshot& stored);

}  // namespace save_ledger
}  // namespace dg
