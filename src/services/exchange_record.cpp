/*
 * Converts one withdrawal record between typed values, its five text fields and the single stored
 * text. Make and Join go toward the store; Split and then Parse come back. Nothing is escaped, so
 * the round trip holds just while no field contains the separator: an amount of -5 would read back
 * as six fields and Parse would refuse it.
 */
#include "services/exchange_record.h"

#include <charconv>

namespace dg::exchange_record {
namespace {

std::optional<int> DecimalInt(std::string_view s) {
  int v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  // from_chars stops at the first character it cannot use, so the comparison with the end is what
  // refuses "12x"; a value beyond int sets ec.
  if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

bool Problem(std::string* problem, std::string text) {
  if (problem) *problem = std::move(text);
  return false;
}

}  // namespace

ExchangeRecordFields Make(DateTime created, ExchangeType type, int amount, PaypalExchangeState state, int videos) {
  return {created.ToStoredText(), std::string(ExchangeTypeName(type)), std::to_string(amount),
          std::string(PaypalExchangeStateName(state)), std::to_string(videos)};
}

std::string Join(const ExchangeRecordFields& fields) {
  std::string text;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i) text += kSeparator;
    text += fields[i];
  }
  return text;
}

ExchangeRecordFields Split(std::string_view text) {
  ExchangeRecordFields fields;
  while (true) {
    size_t at = text.find(kSeparator);
    fields.emplace_back(text.substr(0, at));
    // Leaves before the prefix is cut: npos + 1 wraps to 0, which would cut nothing and loop
    // forever.
    if (at == std::string_view::npos) break;
    text.remove_prefix(at + 1);
  }
  return fields;
}

std::optional<Parsed> Parse(const ExchangeRecordFields& f, std::string* problem) {
  // Checked first, because the lookups below index without a bounds check.
  if (f.size() != kFieldCount) {
    Problem(problem, "has " + std::to_string(f.size()) + " fields, expected 5");
    return std::nullopt;
  }
  Parsed p;
  auto created = DateTime::ParseStoredText(f[kCreated]);
  auto type = ParseExchangeType(f[kType]);
  auto amount = DecimalInt(f[kAmount]);
  auto state = ParsePaypalExchangeState(f[kState]);
  auto videos = DecimalInt(f[kVideos]);
  if (!created) Problem(problem, "creation time \"" + f[kCreated] + "\" is not a stored date-time");
  else if (!type) Problem(problem, "type \"" + f[kType] + "\" is not a card type");
  else if (!amount) Problem(problem, "amount \"" + f[kAmount] + "\" is not a decimal integer");
  else if (!state) Problem(problem, "state \"" + f[kState] + "\" is not a withdrawal state");
  else if (!videos) Problem(problem, "video count \"" + f[kVideos] + "\" is not a decimal integer");
  if (!created || !type || !amount || !state || !videos) return std::nullopt;
  p.created = *created;
  p.type = *type;
  p.amount = *amount;
  p.state = *state;
  p.videos = *videos;
  return p;
}

}  // namespace dg::exchange_record
