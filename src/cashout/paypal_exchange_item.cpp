/*
 * Runs one PayPal withdrawal row, whose dollar value is both its price and the key to its order.
 * On each showing MatchRecord looks for the order in the withdrawal records and ChangeState shows
 * the matching part of the row. While the order is Processing or Pending, Update reads the record
 * again each frame, refreshes countdown and bar, and lets the records service decide the next step
 * once the time is up. A row with no open or finished order offers the button, which leads to the
 * confirm panel. _iRecordIndex and State carry the match from one frame to the next.
 */
#include "cashout/paypal_exchange_item.h"

#include <string>

#include "cashout/cashout_enums.h"
#include "cashout/exchange_order.h"
#include "panels/panel_manager.h"
#include "platform/locale/catalogue.h"
#include "platform/engine/component_data.h"
#include "platform/engine/game_object.h"
#include "platform/engine/resources.h"
#include "platform/log/log.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/find_widget.h"
#include "platform/engine/ui/slider.h"
#include "platform/engine/ui/text.h"
#include "services/game_service.h"
#include "services/player_service.h"
#include "services/withdrawal.h"
#include "services/number_format.h"
#include "services/withdrawal_records.h"

namespace dg {

namespace {

namespace rec = exchange_record;
constexpr std::string_view kScreen = "PaypalExchangeItem";

// These helpers skip a null target, so a widget missing from the template costs only its own
// display.
void SetText(Text* text, const std::string& value) {
  if (text) text->SetText(value);
}
void SetBar(Slider* slider, float value) {
  if (slider) slider->SetValue(value);
}
void Show(GameObject* object, bool shown) {
  if (object) object->SetActive(shown);
}
// part / whole for a progress bar; a full bar when there is nothing to collect.
float Ratio(float part, float whole) { return whole > 0 ? part / whole : 1.0f; }

}  // namespace

bool PaypalExchangeItem::IsNoviceRow() const { return _iCurParValue == kNoviceRedeemValue; }

// Awake already checks this value, so it has to be read before then.
void PaypalExchangeItem::Deserialize(const ComponentData& d) { d.Get("_iCurParValue", _iCurParValue); }

void PaypalExchangeItem::Awake() {
  GameObject& self = gameObject();
  _btnRedeem = self.GetComponent<Button>();
  if (!_btnRedeem) log::Error(std::string(kScreen) + ": \"" + self.Path() + "\" has no Button");
  _goCan = FindChild(self, "Can", kScreen);
  _goNotCan = FindChild(self, "NotCan", kScreen);
  _goNotCanProcessing = FindChild(self, "NotCan/Processing", kScreen);
  _goNotCanPending = FindChild(self, "NotCan/Pending", kScreen);
  _goNotCanSuccess = FindChild(self, "NotCan/Succeed", kScreen);
  _txtCanParValue = FindWidget<Text>(self, "Can/Denomination", kScreen);
  _txtNotCanState = FindWidget<Text>(self, "NotCan/State/State", kScreen);
  _txtNotCanProcessCountDown = FindWidget<Text>(self, "NotCan/Processing/Countdown", kScreen);
  _sldNotCanProcess = FindWidget<Slider>(self, "NotCan/Processing/Slider", kScreen);
  _sldNotCanPending = FindWidget<Slider>(self, "NotCan/Pending/Slider", kScreen);
  _txtNotCanProcess = FindWidget<Text>(self, "NotCan/Processing/Slider/Process", kScreen);
  _txtNotCanPending = FindWidget<Text>(self, "NotCan/Pending/Slider/Process", kScreen);
  _txtNotCanProTip = FindWidget<Text>(self, "NotCan/Processing/Tip", kScreen);
  _txtNotCanPendingTip = FindWidget<Text>(self, "NotCan/Pending/Tip", kScreen);
  _txtNotCanPendingCountDown = FindWidget<Text>(self, "NotCan/Pending/CountDown", kScreen);
  _txtNotCanParValue = FindWidget<Text>(self, "NotCan/Denomination", kScreen);
  if (_iCurParValue <= 0)
    log::Error(std::string(kScreen) + ": \"" + self.Path() +
               "\" has no tier value (_iCurParValue = " + std::to_string(_iCurParValue) + ")");
  // The lambda keeps a bare this; the button is a component of the row's own object.
  if (_btnRedeem) _btnRedeem->AddListener([this] { OnRedeem(); });
}

void PaypalExchangeItem::Start() {
  const NumberFormat& numbers = NumberFormat::Shown();
  const std::string value = numbers.Whole(_iCurParValue);
  SetText(_txtCanParValue, numbers.MoneyWhole(_iCurParValue));
  SetText(_txtNotCanParValue, numbers.MoneyWhole(_iCurParValue));
  SetText(_txtNotCanProTip, Fill(Tr("You Must Have <color=red>{0}</color> dollars To activate Order"), {value}));
  // Integer division: a value of 25 asks for 12 videos. The label in UpdatePending takes its
  // number from withdrawal::VideosNeeded, so a change to the rule has to reach both places.
  SetText(_txtNotCanPendingTip, Fill(Tr("You Must Watch <color=red>{0}</color> Videos To activate Order"),
                                     {numbers.Whole(_iCurParValue / 2)}));
}

// Matched anew at every showing, because Update does nothing in the Normal state and so would not
// notice a new order.
void PaypalExchangeItem::OnEnable() { MatchRecord(); }

// The first fitting record in list order wins. For a 50 dollar row, a failed PayPal 50 at index 0
// and a pending PayPal 50 at index 1 give index 1 and Pending. Unreadable records and those of
// another type or amount are passed over.
void PaypalExchangeItem::MatchRecord() {
  const auto& records = WithdrawalRecords::Instance()->Records();
  for (size_t i = 0; i < records.size(); ++i) {
    auto r = rec::Parse(records[i]);
    if (!r || r->type != ExchangeType::Paypal || r->amount != _iCurParValue) continue;
    if (r->state == PaypalExchangeState::Normal) continue;  // a failed order: not this row's any more
    _iRecordIndex = static_cast<int>(i);
    ChangeState(r->state);
    return;
  }
  // With -1 HoldsRecord refuses at once, and Normal puts the button back on offer.
  _iRecordIndex = -1;
  ChangeState(PaypalExchangeState::Normal);
}

// Everything is hidden first, so nothing of the previous state stays visible whichever state comes
// next.
void PaypalExchangeItem::ChangeState(PaypalExchangeState state) {
  Show(_goCan, false);
  Show(_goNotCan, false);
  Show(_goNotCanProcessing, false);
  Show(_goNotCanPending, false);
  Show(_goNotCanSuccess, false);
  State = state;
  if (state == PaypalExchangeState::Normal) {
    if (_btnRedeem) _btnRedeem->SetInteractable(true);
    Show(_goCan, true);
    return;
  }
  // A finished order also ends up here, so its row cannot be redeemed again while the record is in
  // the list.
  if (_btnRedeem) _btnRedeem->SetInteractable(false);
  Show(_goNotCan, true);
  if (state == PaypalExchangeState::Success) Show(_goNotCanSuccess, true);
  if (state == PaypalExchangeState::Pending) Show(_goNotCanPending, true);
  if (state == PaypalExchangeState::Processing) Show(_goNotCanProcessing, true);
  if (_txtNotCanState) _txtNotCanState->SetWording(std::string(PaypalExchangeStateName(state)));
}

// The index is a position, not an identity, so type and amount are compared again on each call.
// The state is left out on purpose of the match: an order that has moved on still belongs to the
// row. *out is written only when the result is true.
bool PaypalExchangeItem::HoldsRecord(exchange_record::Parsed* out) const {
  const auto& records = WithdrawalRecords::Instance()->Records();
  if (_iRecordIndex < 0 || static_cast<size_t>(_iRecordIndex) >= records.size()) return false;
  auto r = rec::Parse(records[static_cast<size_t>(_iRecordIndex)]);
  if (!r || r->type != ExchangeType::Paypal || r->amount != _iCurParValue) return false;
  *out = *r;
  return true;
}

void PaypalExchangeItem::Update() {
  if (State != PaypalExchangeState::Processing && State != PaypalExchangeState::Pending) return;
  rec::Parsed record;
  if (!HoldsRecord(&record)) {
    // The list changed under the row (or the record was damaged): find the order again.
    log::Warning(std::string(kScreen) + " $" + std::to_string(_iCurParValue) + ": withdrawal record " +
                 std::to_string(_iRecordIndex) + " is no longer this row's; matching again");
    // This may change both index and state, so the countdown resumes only in the next frame.
    MatchRecord();
    return;
  }
  // Decided by what the record says now: the record service may have moved it on already.
  if (record.state == PaypalExchangeState::Processing) UpdateProcessing(record);
  else if (record.state == PaypalExchangeState::Pending) UpdatePending(record);
}

// Only a remainder of exactly 0 ends the step; until then the bar compares diamonds with the
// order's amount, so 30 diamonds towards 50 fill it to 0.6. Ratio sets no upper limit.
void PaypalExchangeItem::UpdateProcessing(const exchange_record::Parsed& record) {
  WithdrawalRecords* records = WithdrawalRecords::Instance();
  PlayerService* wallet = PlayerService::Instance();
  const double left = records->GetSubSeconds(_iRecordIndex, withdrawal::kProcessingDays);
  SetText(_txtNotCanProcessCountDown, GameService::GetDateTimeFromTotalSeconds(static_cast<float>(left)));
  const int diamonds = wallet->DiamondNum();
  if (left != 0) {
    SetText(_txtNotCanProcess,
            NumberFormat::Shown().Whole(diamonds) + "/" + NumberFormat::Shown().Whole(record.amount));
    SetBar(_sldNotCanProcess, Ratio(static_cast<float>(diamonds), static_cast<float>(record.amount)));
    return;
  }
  // Diamonds taken and "Pending", or failed with the dollars back: one batch either way.
  EndStep(records->EndProcessing(static_cast<size_t>(_iRecordIndex)));
}

void PaypalExchangeItem::UpdatePending(const exchange_record::Parsed& record) {
  WithdrawalRecords* records = WithdrawalRecords::Instance();
  // Update has just read the service's records through HoldsRecord: the service is there.
  // NOLINTNEXTLINE(clang-analyzer-core.NullDereference)
  const int days = withdrawal::PendingDays(record);
  // The waiting time depends on the record here, unlike the fixed kProcessingDays of the step
  // before.
  const double left = records->GetSubSeconds(_iRecordIndex, days);
  SetText(_txtNotCanPendingCountDown, GameService::GetDateTimeFromTotalSeconds(static_cast<float>(left)));
  const int needed = withdrawal::VideosNeeded(record.amount);
  if (left != 0) {
    SetText(_txtNotCanPending, NumberFormat::Shown().Whole(record.videos) + "/" + NumberFormat::Shown().Whole(needed));
    // Half the amount is taken as a float: 10 videos on a 50 dollar order give 10 / 25 = 0.4, and
    // an amount of 25 divides by 12.5.
    SetBar(_sldNotCanPending, Ratio(static_cast<float>(record.videos), static_cast<float>(record.amount) * 0.5f));
    return;
  }
  // Decided by the same rule as the records service uses, whichever screen is open.
  EndStep(records->EndWait(static_cast<size_t>(_iRecordIndex)));
}

// After a failed order next is Normal: the row can be redeemed again, and Update no longer reads
// the old index.
void PaypalExchangeItem::EndStep(PaypalExchangeState next) {
  ChangeState(next);
  // The novice row shows only an open novice order: it goes when the order has ended.
  if (IsNoviceRow() && next != PaypalExchangeState::Pending && next != PaypalExchangeState::Processing)
    gameObject().SetActive(false);
}

// Nothing is charged or recorded here; the choice of type and value only travels to the confirm
// panel.
void PaypalExchangeItem::OnRedeem() {
  const exchange_order::Amount price{exchange_order::Currency::Dollars, _iCurParValue};
  if (!exchange_order::CanPay(price)) {
    PanelManager::Instance()->OpenTipPanel(exchange_order::NotEnoughTip(price.currency));
    return;
  }
  PanelManager::Instance()->PushPanel(UIPanelType::RedeemConfirmPanel,
                                      RedeemChoice{ExchangeType::Paypal, _iCurParValue});
}

}  // namespace dg
