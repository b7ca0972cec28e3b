#pragma once
// One withdrawal record: five text fields, stored joined by '-':
//   created (UTC stored date-time text) - type name - amount - state name - videos
// e.g. "2026/01/01 00:00:00-Paypal-1000-Pending-0". No field may contain '-'.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/time/date_time.h"
#include "services/exchange_type.h"

namespace dg {

// The fields as WithdrawalRecords keeps them (its ExchangeRecord holds one per record).
using ExchangeRecordFields = std::vector<std::string>;

namespace exchange_record {

inline constexpr int kFieldCount = 5;
inline constexpr int kCreated = 0;
inline constexpr int kType = 1;
inline constexpr int kAmount = 2;
inline constexpr int kState = 3;
inline constexpr int kVideos = 4;
inline constexpr char kSeparator = '-';

// A record read into its values.
struct Parsed {
  DateTime created;
  ExchangeType type = ExchangeType::Paypal;
  int amount = 0;
  PaypalExchangeState state = PaypalExchangeState::Pending;
  int videos = 0;
};

// The fields of a new record.
ExchangeRecordFields Make(DateTime created, ExchangeType type, int amount, PaypalExchangeState state, int videos = 0);
// The stored text: the fields joined by '-'.
std::string Join(const ExchangeRecordFields& fields);
// The stored text split on '-' (an empty text gives one empty field).
ExchangeRecordFields Split(std::string_view text);
// The values of a well-formed record: five fields, a stored date-time, a known type and
// state, decimal integers for amount and videos. Otherwise nullopt, and *problem says
// which field is wrong and why.
std::optional<Parsed> Parse(const ExchangeRecordFields& fields, std::string* problem = nullptr);

}  // namespace exchange_record
}  // namespace dg
