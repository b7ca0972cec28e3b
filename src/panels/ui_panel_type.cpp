/*
 * Looks up a panel type's name and template path by position in one table; a value outside the
 * table gives "Unknown" or nullopt.
 */
#include "panels/ui_panel_type.h"

namespace dg {
namespace {
// A row does not name its type, so the enum and kPanels must change together and keep the same
// order.
struct PanelInfo {
  const char* name;
  const char* path;
};
// Indexed by the enumeration value.
constexpr PanelInfo kPanels[] = {
    {"Midfield", "Prefabs/Panel/CompletedPanel"},
    {"LuckySpin", "Prefabs/Panel/LuckySpinPanel"},
    {"PrizeRedeem", "Prefabs/Panel/PriceRedeemPanel"},
    {"Gift", "Prefabs/Panel/GiftPanel"},
    {"Set", "Prefabs/Panel/SetPanel"},
    {"LevelSelect", "Prefabs/Panel/LevelSelectPanel"},
    {"ExchangeRecord", nullptr},
    {"Redeem", "Prefabs/Panel/RedeemPanel"},
    {"RedeemConfirmPanel", "Prefabs/Panel/RedeemConfirmPanel"},
    {"PaypalReward", "Prefabs/Panel/PaypalRewardPanel"},
    {"DiamondReward", "Prefabs/Panel/DiamondRewardPanel"},
    {"NoviceRedeem", "Prefabs/Panel/NoviceRedeemPanel"},
    {"AutoEarnPanel", "Prefabs/Panel/AutoEarnPanel"},
    {"ClickDoublePanel", "Prefabs/Panel/ClickDoublePanel"},
    {"CongratulationAutoPanel", "Prefabs/Panel/CongratulationAutoPanel"},
    {"CongratulationDoublePanel", "Prefabs/Panel/CongratulationDoublePanel"},
    {"Notice", "Prefabs/Panel/NoticePanel"},
    {"WelcomeBack", "Prefabs/Panel/WelcomeBackPanel"},
    {"Statistics", "Prefabs/Panel/StatisticsPanel"},
};
}  // namespace

const char* PanelTypeName(UIPanelType type) {
  // A negative value wraps to a huge size_t, so the upper bound check alone rejects it.
  auto i = static_cast<size_t>(type);
  return i < std::size(kPanels) ? kPanels[i].name : "Unknown";
}

std::optional<std::string> PanelTemplatePath(UIPanelType type) {
  auto i = static_cast<size_t>(type);
  // ExchangeRecord (6) passes the range check but has a null path, which std::string must not be
  // built from.
  if (i >= std::size(kPanels) || !kPanels[i].path) return std::nullopt;
  return std::string(kPanels[i].path);
}

}  // namespace dg
