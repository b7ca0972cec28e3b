#pragma once
// CashoutTest: the cash-out panels as the game opens them — a canvas with the panel
// container and the tip, the panel manager, a scripted ad SDK for the banner — on the
// shared GameTest fixture (real store, manual clocks at 2026-01-01 00:00:00 UTC, the
// repository's assets). The constructor builds the canvas and runs one frame.
//
// Tests that fork a child make the fixture without the ad SDK: its event thread would not
// exist in the child. The banner then logs that no ad SDK is installed, and nothing else.
#include <optional>
#include <string>
#include <vector>

#include "panels/panel_inputs.h"
#include "panels/ui_panel_type.h"
#include "platform/ads/scripted_ad_sdk.h"
#include "services/exchange_record.h"
#include "services/exchange_type.h"
#include "support/game_test.h"

namespace dg {
class Button;
class DiamondExchangeItem;
class GameObject;
class PaypalExchangeItem;
class Slider;
class PanelManager;
}  // namespace dg

namespace dg::testing {

class CashoutTest : public GameTest {
 protected:
  explicit CashoutTest(bool withAds = true);

  // Row and card paths under the opened panels.
  static inline const std::string kRedeem = "/Canvas/SubPanels/Redeem";
  static inline const std::string kRows = kRedeem + "/BG/Scroll View/Viewport/Content/";
  static inline const std::string kNoviceRow = kRows + "PaypalExchangeItem (5)";
  static inline const std::string kConfirm = "/Canvas/SubPanels/RedeemConfirmPanel";
  static inline const std::string kNovice = "/Canvas/SubPanels/NoviceRedeem";
  static inline const std::string kPrize = "/Canvas/SubPanels/PrizeRedeem";
  static inline const std::string kCards = kPrize + "/BG/Scroll View/Viewport/Content/";

  PanelManager& ui();
  // Opens the panel through the manager, handing it `input`, and runs one frame.
  void Open(UIPanelType type, const PanelInput& input = {});
  // What the redeem confirmation was handed when it last opened.
  RedeemChoice Chosen();
  bool IsOpen(UIPanelType type);

  // The row of the redeem list at its name ("PaypalExchangeItem (2)"), the list open.
  PaypalExchangeItem& Row(const std::string& name);
  // The row showing the tier of `value` dollars.
  std::string RowPath(int value);
  Slider& SliderAt(std::string_view path);

  // The tip's text while it shows, "" while hidden.
  std::string Tip();

  float paypal();
  int diamonds();
  void SetPaypal(float dollars);
  void SetDiamonds(int n);

  // Appends a record created now (the wall clock) and saves the list.
  void AddRecord(ExchangeType type, int amount, PaypalExchangeState state, int videos = 0);
  // Appends a record of these fields (a damaged one too) and saves the list.
  void AddRecordFields(ExchangeRecordFields fields);
  // The list is emptied and saved so.
  void ClearRecords();
  // The records as the store holds them, split into fields.
  std::vector<ExchangeRecordFields> StoredRecords();
  // The records in the withdrawal records' list.
  const std::vector<ExchangeRecordFields>& Records();

  // Types the address into both inputs of the confirmation.
  void TypeEmails(const std::string& first, const std::string& second);

  std::optional<ScriptedAdSdk> ads;
  GameObject* canvas = nullptr;
};

}  // namespace dg::testing
