#pragma once
// PaypalExchangeItem: one row of the redeem list, a PayPal withdrawal tier of a fixed
// dollar value. A row without an open order can be tapped to start one (the confirmation
// follows); a row with an order shows its progress — a countdown, a bar and what the
// player must do — and decides the order itself when its time is over, while the list is
// on screen, by the same rules as the records service (WithdrawalRecords::EndProcessing and
// EndWait): "Processing" needs the diamonds at the deadline (then they are taken and the
// order waits for videos), "Pending" needs half as many watched videos as dollars (the
// novice row, value 1000, decides after one day; the others after eight). A failed order
// gives the dollars back, except the novice order, which records "fail".
//
// The row's record is the first PayPal record of its value that has not failed: a failed
// order stays in the list (as "Normal") until the next start and must not hide a newer
// order of the same value.
//
// Widgets, relative to the row: "Can", "Can/Denomination", "NotCan", "NotCan/Denomination",
// "NotCan/State/State", "NotCan/Processing" (Countdown, Slider, Slider/Process, Tip),
// "NotCan/Pending" (CountDown, Slider, Slider/Process, Tip), "NotCan/Succeed"; the Button
// is on the row itself.
#include "platform/engine/component.h"
#include "services/exchange_record.h"
#include "services/exchange_type.h"

namespace dg {

class Button;
class GameObject;
class Slider;
class Text;

class PaypalExchangeItem final : public Component {
 public:
  using PaypalExchangeState = dg::PaypalExchangeState;

  // The state shown.
  PaypalExchangeState State = PaypalExchangeState::Normal;
  // The tier's value in dollars, set on each row in the template; the novice row carries 1000.
  int _iCurParValue = 0;
  // Index in WithdrawalRecords::Records() of the record shown; -1 when none.
  int _iRecordIndex = -1;

  Button* _btnRedeem = nullptr;
  GameObject* _goCan = nullptr;
  GameObject* _goNotCan = nullptr;
  GameObject* _goNotCanProcessing = nullptr;
  GameObject* _goNotCanPending = nullptr;
  GameObject* _goNotCanSuccess = nullptr;
  Text* _txtCanParValue = nullptr;
  Text* _txtNotCanState = nullptr;
  Text* _txtNotCanProcessCountDown = nullptr;
  Slider* _sldNotCanProcess = nullptr;
  Slider* _sldNotCanPending = nullptr;
  Text* _txtNotCanProcess = nullptr;
  Text* _txtNotCanPending = nullptr;
  Text* _txtNotCanProTip = nullptr;
  Text* _txtNotCanPendingTip = nullptr;
  Text* _txtNotCanPendingCountDown = nullptr;
  // The value again beside an order ("NotCan/Denomination"), where "Can" is hidden.
  Text* _txtNotCanParValue = nullptr;

  // Shows the row in `state`: "Can" and a tappable button for Normal; otherwise "NotCan"
  // with the state's view and name, and the button disabled.
  void ChangeState(PaypalExchangeState state);
  // The row's button: with enough dollars, hands the tier to the confirmation and opens
  // it; otherwise the tip "You don't have enough dollars".
  void OnRedeem();
  // The novice withdrawal's row (value 1000).
  bool IsNoviceRow() const;

  // Reads "_iCurParValue".
  void Deserialize(const ComponentData& data) override;
  // Finds the widgets and wires the button.
  void Awake() override;
  // Each showing: finds the row's record and shows its state.
  void OnEnable() override;
  // Once: the texts that never change ("$200", the two tips).
  void Start() override;
  // Each frame, only with an order in "Processing" or "Pending": countdown, progress, and
  // the decision at the deadline.
  void Update() override;

 private:
  // Row matching: the first PayPal record of this value that has not failed.
  void MatchRecord();
  // True while _iRecordIndex still points at a well-formed PayPal record of this value.
  bool HoldsRecord(exchange_record::Parsed* out) const;
  void UpdateProcessing(const exchange_record::Parsed& record);
  void UpdatePending(const exchange_record::Parsed& record);
  // Shows the state the records service moved the order to at its deadline; the novice
  // row hides itself once its order has ended.
  void EndStep(PaypalExchangeState next);
};

}  // namespace dg
