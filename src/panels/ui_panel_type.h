#pragma once
// The modal panels the panel manager opens, each with its template path.
#include <cstdint>
#include <optional>
#include <string>

namespace dg {

enum class UIPanelType : int32_t {
  Midfield = 0,
  LuckySpin = 1,
  PrizeRedeem = 2,
  Gift = 3,
  Set = 4,
  LevelSelect = 5,
  ExchangeRecord = 6,  // no template: the withdrawal history opens as Gift
  Redeem = 7,
  RedeemConfirmPanel = 8,
  PaypalReward = 9,
  DiamondReward = 10,
  NoviceRedeem = 11,
  AutoEarnPanel = 12,
  ClickDoublePanel = 13,
  CongratulationAutoPanel = 14,
  CongratulationDoublePanel = 15,
  Notice = 16,       // a sentence the player must read and close (their save could not be kept)
  WelcomeBack = 17,  // what the tree earned while the player was away
  Statistics = 18,   // the player's figures, from the settings
};

// "PaypalReward" for UIPanelType::PaypalReward: the name a created panel object gets.
const char* PanelTypeName(UIPanelType type);
// The template path, or nullopt for ExchangeRecord.
std::optional<std::string> PanelTemplatePath(UIPanelType type);

}  // namespace dg
