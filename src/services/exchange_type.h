#pragma once
// The cash-out enumerations the withdrawal records are written in: what a withdrawal pays
// out, and the state of an order. Their names are the texts stored in the records.
#include <cstdint>
#include <optional>
#include <string_view>

namespace dg {

enum class ExchangeType : int32_t {
  Paypal = 0,
  PS = 1,
  Steam = 2,
  Xbox = 3,
  MasterCard = 4,
  Amazon = 5,
  Apple = 6,
  Google = 7,
};
inline constexpr int kExchangeTypeCount = 8;

enum class PaypalExchangeState : int32_t {
  Normal = 0,      // no open order (a failed withdrawal)
  Processing = 1,  // waits for the player to hold diamonds
  Pending = 2,     // waits for the player to watch videos
  Success = 3,     // completed
};

// "Paypal", "PS", … "Google"; "" for a value outside the enumeration.
std::string_view ExchangeTypeName(ExchangeType type);
// The type whose name is exactly `name`; nullopt otherwise.
std::optional<ExchangeType> ParseExchangeType(std::string_view name);

// "Normal", "Processing", "Pending", "Success"; "" for a value outside the enumeration.
std::string_view PaypalExchangeStateName(PaypalExchangeState state);
std::optional<PaypalExchangeState> ParsePaypalExchangeState(std::string_view name);

}  // namespace dg
