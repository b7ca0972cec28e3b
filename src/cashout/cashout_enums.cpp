/*
 * Maps a face value or a template name to a gift-card denomination, both by a linear scan of one
 * table.
 */
#include "cashout/cashout_enums.h"

namespace dg {
namespace {

struct DiamondNumName {
  ExchangeDiamondNum num;
  std::string_view name;
};
// The only list both lookups read: a denomination left out here is unknown to them even when the
// enum declares it.
constexpr DiamondNumName kDiamondNums[] = {
    {ExchangeDiamondNum::Standard_200, "Standard_200"}, {ExchangeDiamondNum::Standard_50, "Standard_50"},
    {ExchangeDiamondNum::Standard_100, "Standard_100"}, {ExchangeDiamondNum::Standard_300, "Standard_300"},
    {ExchangeDiamondNum::Standard_400, "Standard_400"}, {ExchangeDiamondNum::Standard_500, "Standard_500"},
    {ExchangeDiamondNum::Standard_600, "Standard_600"},
};

}  // namespace

std::optional<ExchangeDiamondNum> DiamondNumFromValue(int dollars) {
  // 50 gives Standard_50; 250 matches no row and gives nullopt.
  for (const DiamondNumName& n : kDiamondNums)
    if (FaceValue(n.num) == dollars) return n.num;
  return std::nullopt;
}

std::optional<ExchangeDiamondNum> ParseExchangeDiamondNum(std::string_view name) {
  for (const DiamondNumName& n : kDiamondNums)
    if (n.name == name) return n.num;
  return std::nullopt;
}

}  // namespace dg
