#include "services/exchange_type.h"
#include "platform/locale/catalogue.h"

#include <array>

namespace dg {
namespace {
constexpr std::array<std::string_view, kExchangeTypeCount> kTypeNames{"Paypal",     "PS",     "Steam", "Xbox",
                                                                      "MasterCard", "Amazon", "Apple", "Google"};
// Stored as they are, and shown in the shown language (the catalogue has them).
constexpr std::array<std::string_view, 4> kStateNames{N_("Normal"), N_("Processing"), N_("Pending"), N_("Success")};
}  // namespace

std::string_view ExchangeTypeName(ExchangeType type) {
  // A negative value becomes a huge size_t, so the one comparison below refuses both ends.
  auto i = static_cast<size_t>(type);
  return i < kTypeNames.size() ? kTypeNames[i] : std::string_view{};
}

std::optional<ExchangeType> ParseExchangeType(std::string_view name) {
  for (size_t i = 0; i < kTypeNames.size(); ++i)
    if (kTypeNames[i] == name) return static_cast<ExchangeType>(i);
  return std::nullopt;
}

std::string_view PaypalExchangeStateName(PaypalExchangeState state) {
  auto i = static_cast<size_t>(state);
  return i < kStateNames.size() ? kStateNames[i] : std::string_view{};
}

std::optional<PaypalExchangeState> ParsePaypalExchangeState(std::string_view name) {
  for (size_t i = 0; i < kStateNames.size(); ++i)
    if (kStateNames[i] == name) return static_cast<PaypalExchangeState>(i);
  return std::nullopt;
}

}  // namespace dg
