#include "save_ledger.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "platform/drivers/store/key_value_store.h"
#include "services/exchange_record.h"
#include "services/spin_prize.h"
#include "services/stored_keys.h"
#include "services/withdrawal.h"

namespace dg::save_ledger {
namespace {

namespace rec = exchange_record;

// Play in kill_run.cpp looks for the same text, so the two have to change together.
constexpr const char* kCommitMark = "store: commit ";
// A level's diamonds lie on its cells: a take-back returns at most one per cell.
constexpr long long kBoardCells = 16;
// The payout and cost a fresh tree starts from (money_game_board.cpp).
constexpr int kDefaultPayout = 2;
constexpr int kDefaultCost = 12;

std::optional<std::string> Find(const Snapshot& s, const std::string& key) {
  auto it = s.find(key);
  if (it == s.end()) return std::nullopt;
  return it->second;
}

// Absent and mistyped both give nullopt: "i:2600" reads as 2600, "f:2600" as nothing. A caller
// that must tell the two apart asks Find as well, as CheckState does.
std::optional<long long> IntOf(const Snapshot& s, const std::string& key) {
  auto v = Find(s, key);
  if (!v || v->rfind("i:", 0) != 0) return std::nullopt;
  return std::strtoll(v->c_str() + 2, nullptr, 10);
}

std::optional<double> FloatOf(const Snapshot& s, const std::string& key) {
  auto v = Find(s, key);
  if (!v || v->rfind("f:", 0) != 0) return std::nullopt;
  return std::strtod(v->c_str() + 2, nullptr);
}

std::optional<std::string> TextOf(const Snapshot& s, const std::string& key) {
  auto v = Find(s, key);
  if (!v || v->rfind("s:", 0) != 0) return std::nullopt;
  return v->substr(2);
}

// The balances as the game reads them (an absent or mistyped key is its default).
double Dollars(const Snapshot& s) { return FloatOf(s, stored_key::kPaypal).value_or(0.0); }
long long Diamonds(const Snapshot& s) { return IntOf(s, stored_key::kDiamond).value_or(0); }

// The keys of what a watched video earned and the screen has not paid yet, and of a level
// attempt's picked diamonds: a start pays them (services/owed_rewards.h).
constexpr const char* kOwedAtStart[] = {stored_key::kOwedDiamonds, stored_key::kOwedPaypal, stored_key::kOwedSpinPrize,
                                        stored_key::kLevelDiamondCells};
// The keys of the balances.
constexpr const char* kBalances[] = {stored_key::kPaypal, stored_key::kDiamond, stored_key::kAutoClick,
                                     stored_key::kDoubleClick};

long long OwedDiamonds(const Snapshot& s) { return IntOf(s, stored_key::kOwedDiamonds).value_or(0); }
double OwedDollars(const Snapshot& s) { return FloatOf(s, stored_key::kOwedPaypal).value_or(0.0); }

// The number of cells in a stored "<level>:<cell>,<cell>…".
long long PickedCells(const Snapshot& s) {
  auto text = TextOf(s, stored_key::kLevelDiamondCells);
  if (!text) return 0;
  size_t colon = text->find(':');
  if (colon == std::string::npos || colon + 1 >= text->size()) return 0;
  return 1 + std::count(text->begin() + static_cast<long>(colon), text->end(), ',');
}

// A stream prints six significant digits without trailing zeros, so 1250.5 is told as 1250.5 where
// std::to_string would give 1250.500000.
std::string Money(double v) {
  std::ostringstream out;
  out << v;
  return out.str();
}

struct Order {
  std::string created;  // with type and amount: which order this is
  rec::Parsed parsed;
  // State and video count are left out because they change while an order lives; CheckCommit
  // compares them after the pairing.
  bool SameOrder(const Order& o) const {
    return created == o.created && parsed.type == o.parsed.type && parsed.amount == o.parsed.amount;
  }
  std::string Name() const {
    return std::string(ExchangeTypeName(parsed.type)) + " " + std::to_string(parsed.amount) + " of " + created;
  }
};

// The listed records (those below the stored count); malformed ones are left out and told.
std::vector<Order> Orders(const Snapshot& s, std::vector<std::string>* problems) {
  std::vector<Order> orders;
  long long count = IntOf(s, stored_key::kExchangeRecord).value_or(0);
  if (count < 0 && problems) problems->push_back("the withdrawal record count is " + std::to_string(count));
  // More records than keys cannot all be there: each missing one is told, up to the keys.
  count = std::min(count, static_cast<long long>(s.size()));
  for (long long i = 0; i < count; ++i) {
    const std::string key = stored_key::ExchangeRecordEntry(static_cast<int>(i));
    auto text = TextOf(s, key);
    std::string problem = "it is missing or not text";
    std::optional<rec::Parsed> parsed;
    ExchangeRecordFields fields;
    if (text) {
      fields = rec::Split(*text);
      parsed = rec::Parse(fields, &problem);
    }
    if (!parsed) {
      if (problems) problems->push_back("withdrawal record \"" + key + "\" is not well-formed: " + problem);
      continue;
    }
    orders.push_back(Order{fields[rec::kCreated], *parsed});
  }
  return orders;
}

// "12 done" splits into 12 and "done" with the JSON left empty; after "12 begins" the rest of the
// line is the JSON. On false the number may already be overwritten, so the outputs must not be
// used.
bool ParseCommitLine(const std::string& rest, uint64_t* number, std::string* word, std::string* json) {
  size_t space = rest.find(' ');
  if (space == std::string::npos || space == 0) return false;
  char* end = nullptr;
  *number = std::strtoull(rest.c_str(), &end, 10);
  if (end != rest.c_str() + space) return false;
  size_t next = rest.find(' ', space + 1);
  *word = rest.substr(space + 1, next == std::string::npos ? std::string::npos : next - space - 1);
  *json = next == std::string::npos ? std::string() : rest.substr(next + 1);
  return true;
}

}  // namespace

Snapshot Read(const KeyValueStore& store) {
  Snapshot s;
  for (const std::string& key : store.Keys()) {
    std::string text = store.GetAsText(key).value_or("");
    // The type is the one whose read does not fall back to the default.
    std::string typed;
    // Asking twice with different defaults shows the type: when both answers agree, the stored
    // value answered and not the default. A float is what remains once text and whole number are
    // ruled out.
    if (store.GetString(key, "\x01") == store.GetString(key, "\x02")) typed = "s:" + text;
    else if (store.GetInt(key, 0) == store.GetInt(key, 1)) typed = "i:" + text;
    else typed = "f:" + text;
    // As the commit lines show it: the player's own values by their digest.
    s[key] = KeyValueStore::AsLogged(key, typed);
  }
  return s;
}

CommitLog ReadCommitLog(const std::string& logText) {
  CommitLog log;
  std::istringstream in(logText);
  std::string line;
  std::vector<std::string> lines;
  while (std::getline(in, line))
    if (line.find(kCommitMark) != std::string::npos) lines.push_back(line);
  for (size_t n = 0; n < lines.size(); ++n) {
    const bool last = n + 1 == lines.size();
    const std::string rest = lines[n].substr(lines[n].find(kCommitMark) + std::string(kCommitMark).size());
    uint64_t number = 0;
    std::string word, json;
    bool read = ParseCommitLine(rest, &number, &word, &json);
    if (read && word == "begins") {
      Commit c;
      c.number = number;
      nlohmann::json changes = nlohmann::json::parse(json, nullptr, false);
      read = changes.is_object();
      for (auto it = changes.begin(); read && it != changes.end(); ++it) {
        if (it->is_null()) c.changes[it.key()] = std::nullopt;
        else if (it->is_string()) c.changes[it.key()] = it->get<std::string>();
        else read = false;
      }
      if (read) {
        if (log.open)
          log.problems.push_back("commit " + std::to_string(number) + " begins before commit " +
                                 std::to_string(log.open->number) + " ended");
        log.open = std::move(c);
        continue;
      }
    } else if (read && (word == "done" || word == "undone") && json.empty()) {
      if (!log.open || log.open->number != number) {
        log.problems.push_back("commit " + std::to_string(number) + " is told " + word + " but did not begin");
      } else {
        if (word == "done") log.done.push_back(std::move(*log.open));
        log.open.reset();
      }
      continue;
    }
    // Cut short by the kill: nothing after it was written, so it ended nothing.
    if (last) break;
    log.problems.push_back("unreadable commit line: " + lines[n]);
  }
  return log;
}

Snapshot Apply(Snapshot state, const Commit& commit) {
  for (const auto& [key, value] : commit.changes) {
    if (value) state[key] = *value;
    else state.erase(key);
  }
  return state;
}

std::vector<std::string> CheckState(const Snapshot& s) {
  std::vector<std::string> problems;
  if (Find(s, stored_key::kPaypal) && !FloatOf(s, stored_key::kPaypal))
    problems.push_back("the dollar balance is not stored as a number with a fraction");
  const double dollars = Dollars(s);
  if (!std::isfinite(dollars) || dollars < 0) problems.push_back("the dollar balance is " + Money(dollars));
  for (const char* key : {stored_key::kDiamond, stored_key::kAutoClick, stored_key::kDoubleClick,
                          stored_key::kCurUpgradeStandard, stored_key::kMoneyStandard}) {
    auto v = IntOf(s, key);
    if (Find(s, key) && !v) problems.push_back(std::string("\"") + key + "\" is not stored as a whole number");
    if (v && *v < 0) problems.push_back(std::string("\"") + key + "\" is " + std::to_string(*v));
  }
  std::vector<Order> orders = Orders(s, &problems);
  auto novice = TextOf(s, stored_key::kNoviceRewardsState);
  if (Find(s, stored_key::kNoviceRewardsState) && !novice)
    problems.push_back("\"NoviceRewardsState\" is not stored as text");
  if (novice && !novice->empty() && *novice != stored_key::kNoviceStateProcess &&
      *novice != stored_key::kNoviceStateSuccess && *novice != stored_key::kNoviceStateFail)
    problems.push_back("\"NoviceRewardsState\" is \"" + *novice + "\"");
  // The novice order and "process" are stored together and end together.
  if (novice == std::string(stored_key::kNoviceStateProcess) &&
      std::none_of(orders.begin(), orders.end(), [](const Order& o) {
        return withdrawal::IsNovice(o.parsed) &&
               (o.parsed.state == PaypalExchangeState::Pending || o.parsed.state == PaypalExchangeState::Processing);
      }))
    problems.push_back("the novice withdrawal is in \"process\" but no open novice order is listed");
  return problems;
}

std::vector<std::string> CheckCommit(const Snapshot& before, const Snapshot& after) {
  std::vector<std::string> problems;
  const std::vector<Order> was = Orders(before, nullptr);
  const std::vector<Order> now = Orders(after, nullptr);

  // What the withdrawal records account for, in each currency.
  double dollars = 0;
  long long diamonds = 0;
  bool ordersMoved = false;      // an order was placed or failed: its money moves exactly
  bool processingEnded = false;  // diamonds taken, or not, as the moment decides
  auto account = [&](const withdrawal::Amount& amount, int sign) {
    ordersMoved = true;
    if (amount.currency == withdrawal::Currency::Dollars) dollars += sign * static_cast<double>(amount.value);
    else diamonds += sign * static_cast<long long>(amount.value);
  };

  // Records keep their order; dropped ones close up. Pair each old record with the first
  // later one of the same order.
  std::vector<bool> paired(now.size(), false);
  size_t from = 0;
  for (const Order& old : was) {
    size_t j = from;
    while (j < now.size() && !old.SameOrder(now[j])) ++j;
    if (j == now.size()) {
      // Only a failed order is dropped (or, at a start, one that waited in vain to be paid).
      if (old.parsed.state != PaypalExchangeState::Normal && old.parsed.state != PaypalExchangeState::Processing)
        problems.push_back("the withdrawal order " + old.Name() + " in \"" +
                           std::string(PaypalExchangeStateName(old.parsed.state)) + "\" vanished");
      continue;
    }
    paired[j] = true;
    from = j + 1;
    const Order& cur = now[j];
    if (cur.parsed.videos < old.parsed.videos)
      problems.push_back("the withdrawal order " + old.Name() + " lost counted videos");
    using S = PaypalExchangeState;
    const S a = old.parsed.state, b = cur.parsed.state;
    if (a == b) continue;
    if (b == S::Normal && (a == S::Pending || a == S::Processing)) {
      account(withdrawal::Refund(old.parsed), +1);
    } else if (a == S::Processing && b == S::Pending) {
      processingEnded = true;
    } else if (!(a == S::Pending && b == S::Success)) {
      problems.push_back("the withdrawal order " + old.Name() + " went from \"" +
                         std::string(PaypalExchangeStateName(a)) + "\" to \"" +
                         std::string(PaypalExchangeStateName(b)) + "\"");
    }
  }
  for (size_t j = 0; j < now.size(); ++j) {
    if (paired[j]) continue;
    if (now[j].parsed.state != PaypalExchangeState::Pending || now[j].parsed.videos != 0)
      problems.push_back("a withdrawal order " + now[j].Name() + " appeared in \"" +
                         std::string(PaypalExchangeStateName(now[j].parsed.state)) + "\"");
    // What it charged is what a failure would give back.
    account(withdrawal::Refund(now[j].parsed), -1);
  }

  // Dollars: a withdrawal's amount exactly (the balance is a float: allow its rounding).
  const double dollarChange = Dollars(after) - Dollars(before);
  const double rest = dollarChange - dollars;
  const double slack = 1e-3 + 4e-7 * std::max(std::fabs(Dollars(before)), std::fabs(Dollars(after)));
  if (ordersMoved && std::fabs(rest) > slack)
    problems.push_back("the dollars changed by " + Money(dollarChange) + " where the withdrawal orders account for " +
                       Money(dollars));
  if (!ordersMoved && rest < -slack)
    problems.push_back(Money(-dollarChange) + " dollars left without a withdrawal order");

  // Diamonds: a withdrawal's, an upgrade's cost, or a level's take-back.
  const long long diamondRest = Diamonds(after) - Diamonds(before) - diamonds;
  const long long payoutWas = IntOf(before, stored_key::kMoneyStandard).value_or(kDefaultPayout);
  const long long payoutNow = IntOf(after, stored_key::kMoneyStandard).value_or(kDefaultPayout);
  const long long costWas = IntOf(before, stored_key::kCurUpgradeStandard).value_or(kDefaultCost);
  const long long costNow = IntOf(after, stored_key::kCurUpgradeStandard).value_or(kDefaultCost);
  if (payoutNow != payoutWas) {
    if (payoutNow != payoutWas + 1)
      problems.push_back("the tree's payout went from " + std::to_string(payoutWas) + " to " +
                         std::to_string(payoutNow));
    if (diamondRest != -costWas)
      problems.push_back("an upgrade costing " + std::to_string(costWas) + " diamonds changed the diamonds by " +
                         std::to_string(diamondRest));
  } else if (costNow != costWas) {
    problems.push_back("the upgrade cost changed without an upgrade");
  } else if (processingEnded) {
    // Taken in play, not at a start: either is the game's rule.
  } else if (diamondRest < -kBoardCells) {
    problems.push_back(std::to_string(-diamondRest) + " diamonds left without a withdrawal order or an upgrade");
  } else if (ordersMoved && diamondRest > kBoardCells) {
    problems.push_back("the diamonds changed by " + std::to_string(diamondRest + diamonds) +
                       " where the withdrawal orders account for " + std::to_string(diamonds));
  }
  RewardProblems(before, after, dollarChange - dollars, diamondRest, &problems);
  return problems;
}

// What a watched video earns is paid exactly once: a commit that pays an owed reward pays
// exactly what was owed, and a spin's prize is owed only by the commit that uses the spin.
void RewardProblems(const Snapshot& before, const Snapshot& after, double dollarChange, long long diamondChange,
                    std::vector<std::string>* problems) {
  // Claimed diamonds paid: the balance rises by what was owed (less, at a start, the
  // diamonds an unfinished attempt gives back to its cells).
  const long long diamondsPaid = OwedDiamonds(before) - OwedDiamonds(after);
  const long long givenBack = Find(after, stored_key::kLevelDiamondCells) ? 0 : PickedCells(before);
  if (diamondsPaid < 0) {
    // A claim: with the offer of a preset prize, exactly twice that offer.
    auto offer = IntOf(before, stored_key::kOwedDiamondOffer);
    if (offer && !Find(after, stored_key::kOwedDiamondOffer) && -diamondsPaid != 2 * *offer)
      problems->push_back("a claim of the owed " + std::to_string(*offer) + "-diamond offer owes " +
                          std::to_string(-diamondsPaid) + " diamonds");
  } else if (diamondsPaid > 0 && (diamondChange > diamondsPaid || diamondChange < diamondsPaid - givenBack)) {
    problems->push_back(std::to_string(diamondsPaid) + " owed diamonds were paid as " + std::to_string(diamondChange));
  }
  const double dollarsPaid = OwedDollars(before) - OwedDollars(after);
  const double slack = 1e-3 + 4e-7 * std::max(std::fabs(Dollars(before)), std::fabs(Dollars(after)));
  if (dollarsPaid > slack && std::fabs(dollarChange - dollarsPaid) > slack)
    problems->push_back(Money(dollarsPaid) + " owed dollars were paid as " + Money(dollarChange));

  // The spin's prize: owed with the spin it is won by, paid as the wheel's table says.
  auto prizeWas = IntOf(before, stored_key::kOwedSpinPrize);
  auto prizeNow = IntOf(after, stored_key::kOwedSpinPrize);
  const bool spinUsed = Find(before, stored_key::kSpinIndex) != Find(after, stored_key::kSpinIndex) ||
                        Find(before, stored_key::kSpinCoolingTime) != Find(after, stored_key::kSpinCoolingTime);
  if (prizeNow && prizeNow != prizeWas && !spinUsed)
    problems->push_back("a lucky spin prize is owed without a spin used");
  if (prizeWas && !prizeNow) {
    auto uses = [&](const char* key) { return IntOf(after, key).value_or(3) - IntOf(before, key).value_or(3); };
    std::optional<SpinPrize> prize = SpinPrize::ForId(static_cast<int>(*prizeWas));
    bool paid = !prize;  // not a prize: dropped, as the game logs it
    if (prize) switch (prize->kind) {
        case SpinPrize::Kind::PaypalPanel: paid = IntOf(after, stored_key::kOwedPaypalOffer).value_or(0) > 0; break;
        case SpinPrize::Kind::DiamondPanel: paid = IntOf(after, stored_key::kOwedDiamondOffer) == prize->amount; break;
        case SpinPrize::Kind::DoubleClickUses: paid = uses(stored_key::kDoubleClick) == prize->amount; break;
        case SpinPrize::Kind::AutoClickUses: paid = uses(stored_key::kAutoClick) == prize->amount; break;
      }
    if (!paid) problems->push_back("the owed lucky spin prize " + std::to_string(*prizeWas) + " left unpaid");
  }
}

bool OwesRewards(const Snapshot& save) {
  return std::any_of(std::begin(kOwedAtStart), std::end(kOwedAtStart), [&](const char* k) { return Find(save, k); });
}

std::vector<std::string> StartProblems(const Snapshot& previous, const std::vector<Snapshot>& states) {
  if (!OwesRewards(previous)) return {};
  std::vector<std::string> owed;
  for (const char* key : kOwedAtStart)
    if (Find(previous, key)) owed.push_back(key);
  for (size_t n = 1; n < states.size(); ++n) {
    const Snapshot& before = states[n - 1];
    const Snapshot& after = states[n];
    auto touches = [&](const char* key) { return Find(before, key) != Find(after, key); };
    const bool moves = std::any_of(std::begin(kBalances), std::end(kBalances), touches) ||
                       std::any_of(std::begin(kOwedAtStart), std::end(kOwedAtStart), touches);
    if (!moves) continue;
    std::vector<std::string> problems;
    for (const std::string& key : owed)
      if (Find(after, key))
        problems.push_back("\"" + key + "\" owed at the start was not paid before play moved money");
    return problems;
  }
  return {};
}

Verdict Verify(const Snapshot& previous, const std::string& logText, const Snapshot& stored) {
  Verdict v;
  CommitLog log = ReadCommitLog(logText);
  v.problems = log.problems;
  v.acknowledged = static_cast<int>(log.done.size());
  v.interrupted = log.open.has_value();

  std::vector<std::pair<uint64_t, Snapshot>> states{{0, previous}};
  for (const Commit& c : log.done) states.emplace_back(c.number, Apply(states.back().second, c));
  const Snapshot& acknowledged = states.back().second;
  if (stored != acknowledged) {
    Snapshot landed = log.open ? Apply(acknowledged, *log.open) : acknowledged;
    if (log.open && stored == landed) {
      v.openCommitLanded = true;
      states.emplace_back(log.open->number, std::move(landed));
    } else {
      std::vector<std::string> keys;
      for (const auto& [key, value] : acknowledged)
        if (Find(stored, key) != value) keys.push_back(key);
      for (const auto& [key, value] : stored)
        if (!acknowledged.count(key)) keys.push_back(key);
      for (const std::string& key : keys)
        v.problems.push_back("\"" + key + "\" is " + Find(stored, key).value_or("absent") + " in the save but " +
                             Find(acknowledged, key).value_or("absent") + " was acknowledged" +
                             (log.open && log.open->changes.count(key) ? " (the interrupted commit changes it)" : ""));
    }
  }
  for (size_t n = 1; n < states.size(); ++n)
    for (const std::string& p : CheckCommit(states[n - 1].second, states[n].second))
      v.problems.push_back("commit " + std::to_string(states[n].first) + ": " + p);
  std::vector<Snapshot> run;
  for (const auto& state : states) run.push_back(state.second);
  for (const std::string& p : StartProblems(previous, run)) v.problems.push_back("the start: " + p);
  for (const std::string& p : CheckState(stored)) v.problems.push_back("the save: " + p);
  return v;
}

}  // namespace dg::save_ledger
