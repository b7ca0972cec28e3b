// The redeem list: rows by tier, their orders' progress and decisions, and the novice row.
#include "cashout/cashout_fixture.h"
#include "cashout/paypal_exchange_item.h"
#include "panels/panel_manager.h"
#include "platform/drivers/store/key_value_store.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/slider.h"
#include "services/cash_out_switch.h"
#include "services/game_service.h"
#include "services/stored_keys.h"
#include "services/withdrawal_records.h"

namespace dg::testing {
namespace {

using State = PaypalExchangeState;
// Listed in the order of the rows, so that index i here belongs to the row named
// "PaypalExchangeItem (i)", with no suffix for the first. The novice row's 1000 is left out
// because it is shown under its own condition.
constexpr int kTiers[] = {200, 300, 400, 500, 600};

class RedeemPanelTest : public CashoutTest {};

TEST_F(RedeemPanelTest, WithoutRecordsEveryTierCanBeOrdered) {
  Open(UIPanelType::Redeem);
  for (int value : kTiers) {
    SCOPED_TRACE(value);
    const std::string row = RowPath(value);
    // RowPath() gives the full path while Row() looks up a name below kRows, so the prefix is cut
    // off before the lookup.
    EXPECT_EQ(Row(row.substr(kRows.size())).State, State::Normal);
    EXPECT_TRUE(Shown(row + "/Can"));
    EXPECT_FALSE(Shown(row + "/NotCan"));
    EXPECT_EQ(TextAt(row + "/Can/Denomination"), "$" + std::to_string(value));
    EXPECT_TRUE(ButtonAt(row).IsInteractable());
  }
  // No test step has stored a novice state here, and the row must stay hidden without one.
  EXPECT_FALSE(Shown(kNoviceRow)) << "no novice order: no novice row";
}

TEST_F(RedeemPanelTest, RowsCarryTheDeclaredTiersInOrderAndTheNoviceRow) {
  Open(UIPanelType::Redeem);
  const char* names[] = {"PaypalExchangeItem", "PaypalExchangeItem (1)", "PaypalExchangeItem (2)",
                         "PaypalExchangeItem (3)", "PaypalExchangeItem (4)"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Row(names[i])._iCurParValue, kTiers[i]) << names[i];
  // The sixth row lies outside kTiers. Its 1000 is the value that ties it to the novice order: the
  // novice tests below add records of exactly this amount.
  EXPECT_EQ(Row("PaypalExchangeItem (5)")._iCurParValue, 1000);
}

// Both tips sit under NotCan, which is hidden while no record exists, so the texts must be filled
// in whatever the row's state is. The first counts diamonds and names the full value, the second
// counts videos and names half of it: 300 / 2 = 150.
TEST_F(RedeemPanelTest, FixedTextsNameTheValueAndHalfOfItInVideos) {
  Open(UIPanelType::Redeem);
  const std::string row = RowPath(300);
  EXPECT_EQ(TextAt(row + "/NotCan/Processing/Tip"), "You Must Have <color=red>300</color> dollars To activate Order");
  EXPECT_EQ(TextAt(row + "/NotCan/Pending/Tip"), "You Must Watch <color=red>150</color> Videos To activate Order");
}

// A Pending 200 order at its deadline: half the dollars in videos decide it.
TEST_F(RedeemPanelTest, PendingOrderAtItsDeadlineIsDecidedByTheVideos) {
  struct Case {
    int videos;
    State after;
    // A 200 order needs 200 / 2 = 100 videos. With 99 it fails and its 200 joins the 200 still in
    // the balance, making 400; with 100 it succeeds and the balance stays at 200.
    float paypal;
  } cases[] = {{99, State::Normal, 200.0f + 200.0f}, {100, State::Success, 200.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.videos);
    ClearRecords();
    // This is the balance beside the order. AddRecord() only places the record and charges
    // nothing, so any change seen later comes from the decision.
    SetPaypal(200);
    AddRecord(ExchangeType::Paypal, 200, State::Pending, c.videos);
    // A Pending order is due eight days after its creation, so this lands exactly on the deadline
    // and the row has to decide as soon as it opens.
    AdvanceWallDays(8);
    Open(UIPanelType::Redeem);
    PaypalExchangeItem& row = Row("PaypalExchangeItem");
    EXPECT_EQ(row.State, c.after);
    EXPECT_EQ(Records()[0][exchange_record::kState], PaypalExchangeStateName(c.after));
    // The list in memory and the stored copy are checked separately. If only the first changed,
    // the next start would read the order as Pending and could refund it a second time.
    EXPECT_EQ(StoredRecords()[0][exchange_record::kState], PaypalExchangeStateName(c.after));
    EXPECT_FLOAT_EQ(paypal(), c.paypal);
    EXPECT_FLOAT_EQ(store().GetFloat(stored_key::kPaypal), c.paypal);
    // Normal frees the row for a new order, while a succeeded order keeps its button locked.
    EXPECT_EQ(ButtonAt(RowPath(200)).IsInteractable(), c.after == State::Normal);
    ui().PopPanel(UIPanelType::Redeem);
    // The clock goes back only after the panel is closed, so no open row sees time run backwards,
    // and the next case starts from the same moment.
    AdvanceWallDays(-8);
  }
}

// An order ends the same way whatever is open at its deadline: the redeem list, or only
// the records service (its check after a video), or nothing (the game was closed and the
// next start decides). A failed PayPal order gives back exactly the dollars it charged,
// once; the novice order ends as "fail" or "success" and gives nothing back.
enum class DecidedBy { RedeemList, CheckAfterAVideo, NextStart };
// Supplies the suffix of the parameterized test names. GoogleTest wants these unique and made of
// letters, digits or underscores, so a new enumerator needs its own case here; the empty string
// after the switch would not be a valid name.
std::string DecidedByName(DecidedBy by) {
  switch (by) {
    case DecidedBy::RedeemList: return "RedeemList";
    case DecidedBy::CheckAfterAVideo: return "CheckAfterAVideo";
    case DecidedBy::NextStart: return "NextStart";
  }
  return "";
}

// Runs the same order through three deciders by combining the panel fixture with a DecidedBy
// parameter. A test sets up the record and the clock, then calls Decide() without knowing who
// acts.
class OrderEndingTest : public RedeemPanelTest, public ::testing::WithParamInterface<DecidedBy> {
 protected:
  // Must be repeatable, as the test calls it twice per case to look for a second refund. That is
  // why the list branch closes the panel it opened.
  void Decide() {
    switch (GetParam()) {
      case DecidedBy::RedeemList:
        Open(UIPanelType::Redeem);
        Step();
        ui().PopPanel(UIPanelType::Redeem);
        break;
      // The argument true reports a watched video. An order past its deadline must not profit from
      // it: the case with 99 videos after 192 hours is still expected to fail, although this call
      // brings the hundredth.
      case DecidedBy::CheckAfterAVideo: WithdrawalRecords::Instance()->CheckExchangeRecord(true); break;
      case DecidedBy::NextStart:
        // The restart comes before the read, so the decision rests on what was saved and not on
        // records still held in memory.
        RestartGame();
        WithdrawalRecords::Instance()->ReadExchangeRecord();
        break;
    }
  }
};

// The novice order has one deadline, a day after it was placed: the same save (25 hours
// old, one video short) fails whether the player opens the list, watches one more video or
// restarts first, and an hour before the day is over it still waits.
TEST_P(OrderEndingTest, SameOutcomeWhateverIsOpenAtTheDeadline) {
  struct Case {
    int value;
    int videos;
    double hours;  // since the order was placed
    const char* state;
    float paypalAfter;
    const char* novice;
  } cases[] = {
      {200, 0, 192, "Normal", 50.0f + 200.0f, ""},   {200, 99, 192, "Normal", 50.0f + 200.0f, ""},
      {200, 100, 192, "Success", 50.0f, ""},         {1000, 499, 192, "Normal", 1050.0f, "fail"},
      {1000, 500, 192, "Success", 50.0f, "success"}, {1000, 499, 25, "Normal", 1050.0f, "fail"},
      {1000, 500, 25, "Success", 50.0f, "success"},  {1000, 499, 23, "Pending", 50.0f, "process"},
  };
  // Hours choose the deadline: 192 hours are the eight days of a tier order, while 25 and 23 lie
  // on either side of the novice order's single day. A failure adds the order's value to the 50 in
  // the balance, giving 250 or 1050; success and waiting leave 50.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + " dollars, " + std::to_string(c.videos) + " videos, " +
                 std::to_string(c.hours) + " hours");
    ClearRecords();
    SetPaypal(50);
    SetDiamonds(7);
    // A 1000 order counts as the novice order together with this stored state. The other cases
    // delete the key, since a value left by an earlier case would otherwise show up in the
    // comparison with the empty string.
    if (c.value == 1000) store().SetString(stored_key::kNoviceRewardsState, stored_key::kNoviceStateProcess);
    else store().DeleteKey(stored_key::kNoviceRewardsState);
    AddRecord(ExchangeType::Paypal, c.value, State::Pending, c.videos);
    AdvanceWall(c.hours * 3600);
    Decide();
    // A failed order is kept as a record in state Normal instead of being erased. The check is an
    // ASSERT because the next line indexes the first record.
    ASSERT_EQ(StoredRecords().size(), 1u);
    EXPECT_EQ(StoredRecords()[0][exchange_record::kState], c.state);
    EXPECT_FLOAT_EQ(store().GetFloat(stored_key::kPaypal), c.paypalAfter);
    EXPECT_EQ(store().GetInt(stored_key::kDiamond), 7) << "the orders were paid in dollars";
    EXPECT_EQ(store().GetString(stored_key::kNoviceRewardsState), c.novice);
    Decide();  // once decided, nothing more comes back
    // For the order that is 23 hours old this checks something else: it is still Pending, and a
    // second look, even one that reports another video, must not move any dollars.
    EXPECT_FLOAT_EQ(store().GetFloat(stored_key::kPaypal), c.paypalAfter);
    EXPECT_EQ(store().GetInt(stored_key::kDiamond), 7);
    // Undoes the advance exactly, so the record of the next case is again created at the starting
    // time.
    AdvanceWall(-c.hours * 3600);
  }
}

// Runs the whole table once per decider, eight cases in three places. The lambda turns the
// parameter into a readable suffix, as in
// Places/OrderEndingTest.SameOutcomeWhateverIsOpenAtTheDeadline/NextStart.
INSTANTIATE_TEST_SUITE_P(Places, OrderEndingTest,
                         ::testing::Values(DecidedBy::RedeemList, DecidedBy::CheckAfterAVideo, DecidedBy::NextStart),
                         [](const auto& info) { return DecidedByName(info.param); });

// The videos are complete from the start, so time alone holds the order back. After 6 of 8 days 48
// hours remain; one hour later the text reads 47:00:00, and another 47 hours reach the deadline
// exactly, where the order must already count as due.
TEST_F(RedeemPanelTest, EnoughVideosEarlyDoNotEndTheOrderBeforeItsTime) {
  AddRecord(ExchangeType::Paypal, 200, State::Pending, 100);
  AdvanceWallDays(6);
  Open(UIPanelType::Redeem);
  const std::string row = RowPath(200);
  EXPECT_EQ(Row("PaypalExchangeItem").State, State::Pending);
  EXPECT_TRUE(Shown(row + "/NotCan/Pending"));
  EXPECT_EQ(TextAt(row + "/NotCan/State/State"), "Pending");
  EXPECT_FLOAT_EQ(SliderAt(row + "/NotCan/Pending/Slider").value(), 1.0f);
  EXPECT_EQ(TextAt(row + "/NotCan/Pending/Slider/Process"), "100/100");
  EXPECT_EQ(TextAt(row + "/NotCan/Pending/CountDown"), "48:00:00");
  AdvanceWall(3600);
  Step();
  EXPECT_EQ(TextAt(row + "/NotCan/Pending/CountDown"), "47:00:00") << "the countdown runs";
  EXPECT_EQ(Row("PaypalExchangeItem").State, State::Pending);
  // The panel stays open across the deadline, so here the running row makes the decision during
  // Step() and not while it is being opened.
  AdvanceWall(47 * 3600);
  Step();
  EXPECT_EQ(Row("PaypalExchangeItem").State, State::Success);
  EXPECT_TRUE(Shown(row + "/NotCan/Succeed"));
}

// The list is opened before the deadline, which lets the same row be seen waiting, deciding and
// then hiding. The goal is 1000 / 2 = 500 videos, so 499 fails and turns the balance of 3 into
// 1003, while 500 leaves it at 3.
TEST_F(RedeemPanelTest, NoviceOrderIsDecidedAfterOneDayAndItsFailureGivesTheDollarsBack) {
  struct Case {
    int videos;
    const char* outcome;
  } cases[] = {{499, "fail"}, {500, "success"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.videos);
    ClearRecords();
    SetPaypal(3);
    SetDiamonds(7);
    // Has to be stored before the panel opens, because the row is shown only for this state.
    store().SetString(stored_key::kNoviceRewardsState, stored_key::kNoviceStateProcess);
    AddRecord(ExchangeType::Paypal, 1000, State::Pending, c.videos);
    Open(UIPanelType::Redeem);
    ASSERT_TRUE(Shown(kNoviceRow));
    EXPECT_EQ(Row("PaypalExchangeItem (5)").State, State::Pending);
    EXPECT_EQ(TextAt(kNoviceRow + "/NotCan/Pending/CountDown"), "24:00:00");
    EXPECT_EQ(TextAt(kNoviceRow + "/NotCan/Pending/Slider/Process"), std::to_string(c.videos) + "/500");
    AdvanceWallDays(1);
    Step();
    EXPECT_EQ(store().GetString(stored_key::kNoviceRewardsState), c.outcome);
    EXPECT_FALSE(Shown(kNoviceRow)) << "the ended novice order hides its row";
    EXPECT_FLOAT_EQ(paypal(), c.videos >= 500 ? 3.0f : 1003.0f) << "a failed novice order gives its 1000 dollars back";
    // The diamonds are compared too, so that a refund paid in the wrong currency would be noticed.
    EXPECT_EQ(diamonds(), 7);
    EXPECT_EQ(StoredRecords()[0][exchange_record::kState], std::string(c.videos >= 500 ? "Success" : "Normal"));
    ui().PopPanel(UIPanelType::Redeem);
    // The first hiding happened in a running panel. Opening it anew checks that the stored outcome
    // alone keeps the row away.
    Open(UIPanelType::Redeem);
    EXPECT_FALSE(Shown(kNoviceRow)) << "stays hidden at the next opening";
    ui().PopPanel(UIPanelType::Redeem);
    AdvanceWallDays(-1);
  }
}

// Only "process" shows the row. An empty value and a missing key are tried separately, since a
// store can tell them apart, and both must hide it.
TEST_F(RedeemPanelTest, NoviceRowShowsOnlyWhileTheNoviceOrderIsOpen) {
  struct Case {
    const char* state;
    bool shown;
  } cases[] = {{"process", true}, {"success", false}, {"fail", false}, {"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    store().SetString(stored_key::kNoviceRewardsState, c.state);
    Open(UIPanelType::Redeem);
    EXPECT_EQ(Shown(kNoviceRow), c.shown);
    ui().PopPanel(UIPanelType::Redeem);
  }
  store().DeleteKey(stored_key::kNoviceRewardsState);
  Open(UIPanelType::Redeem);
  EXPECT_FALSE(Shown(kNoviceRow)) << "no stored value";
}

// The row takes the first PayPal record of its value that has not failed. Index 0 is skipped for
// its type, index 1 matches, and the later Pending order at index 2 is not reached, because a
// succeeded order still occupies its row.
TEST_F(RedeemPanelTest, TwoOpenOrdersOfOneValueShowTheFirst) {
  AddRecord(ExchangeType::Amazon, 200, State::Pending);  // gift cards never match a row
  AddRecord(ExchangeType::Paypal, 200, State::Success);
  AddRecord(ExchangeType::Paypal, 200, State::Pending, 5);
  Open(UIPanelType::Redeem);
  // The index counts all records of the list, gift cards included, so it can be used directly on
  // that list.
  EXPECT_EQ(Row("PaypalExchangeItem")._iRecordIndex, 1);
  EXPECT_EQ(Row("PaypalExchangeItem").State, State::Success);
}

// A failed order stays in the list as "Normal" until the next start; a newer order of the
// same value must still show on its row, or the player could order it twice.
TEST_F(RedeemPanelTest, FailedOrderDoesNotHideANewerOrderOfTheSameValue) {
  AddRecord(ExchangeType::Paypal, 300, State::Normal);
  AddRecord(ExchangeType::Paypal, 300, State::Pending, 4);
  Open(UIPanelType::Redeem);
  PaypalExchangeItem& row = Row("PaypalExchangeItem (1)");
  // The record in state Normal at index 0 is passed over, and the row binds to index 1. Its
  // progress of 4/150 confirms which record it reads.
  EXPECT_EQ(row._iRecordIndex, 1);
  EXPECT_EQ(row.State, State::Pending);
  EXPECT_FALSE(ButtonAt(RowPath(300)).IsInteractable());
  EXPECT_EQ(TextAt(RowPath(300) + "/NotCan/Pending/Slider/Process"), "4/150");
}

// Follows one row through failure and a new order. The failed record remains at index 0 with its
// 200 already returned, so the new one gets index 1, and reopening the panel must not pay for
// index 0 again.
TEST_F(RedeemPanelTest, RowFailingItsOrderCanTakeANewOneOfTheSameValue) {
  SetPaypal(0);
  AddRecord(ExchangeType::Paypal, 200, State::Pending, 0);
  AdvanceWallDays(8);
  Open(UIPanelType::Redeem);
  EXPECT_EQ(Row("PaypalExchangeItem").State, State::Normal);
  EXPECT_FLOAT_EQ(paypal(), 200.0f);
  // This record is created at the advanced time and so has its own eight days ahead of it. That is
  // why it is still Pending when the list opens again.
  AddRecord(ExchangeType::Paypal, 200, State::Pending, 0);  // the player orders again
  ui().PopPanel(UIPanelType::Redeem);
  Open(UIPanelType::Redeem);
  EXPECT_EQ(Row("PaypalExchangeItem")._iRecordIndex, 1);
  EXPECT_EQ(Row("PaypalExchangeItem").State, State::Pending);
  EXPECT_FLOAT_EQ(paypal(), 200.0f) << "the failed order is not refunded again";
}

TEST_F(RedeemPanelTest, OddTierNeedsHalfItsValueInVideosRoundedDown) {
  // A row of 25 dollars, built from the row template under an inactive holder so its
  // value is in place before it wakes.
  GameObject* holder = world().CreateObject("Holder", canvas);
  // Objects below an inactive parent do not wake. This leaves time to set the value and add the
  // record, both of which the row must find when the holder is activated.
  holder->SetActive(false);
  GameObject* rowObject = Instantiate("Prefabs/Cashout/PaypalExchangeItem", holder);
  auto* row = rowObject->GetComponent<PaypalExchangeItem>();
  row->_iCurParValue = 25;
  AddRecord(ExchangeType::Paypal, 25, State::Pending, 3);
  holder->SetActive(true);
  Step();
  EXPECT_EQ(TextAt("Holder/PaypalExchangeItem/NotCan/Pending/Slider/Process"), "3/12");
  EXPECT_EQ(TextAt("Holder/PaypalExchangeItem/NotCan/Pending/Tip"),
            "You Must Watch <color=red>12</color> Videos To activate Order");
  EXPECT_EQ(TextAt("Holder/PaypalExchangeItem/Can/Denomination"), "$25");
  // Nine calls raise the count from 3 to 12. They come before the clock moves, because videos
  // reported after the deadline no longer help. Half of 25 is 12.5, and integer division makes the
  // goal 12.
  for (int video = 3; video < 12; ++video) WithdrawalRecords::Instance()->CheckExchangeRecord(/*seeVideo=*/true);
  AdvanceWallDays(8);
  Step();
  EXPECT_EQ(row->State, State::Success) << "12 videos are enough for 25 dollars";
}

// Processing comes before Pending and is measured in diamonds: 150 of 200 fills the slider to
// 0.75, and three days give 72:00:00. Falling short returns the 200 dollars, 10 + 200 = 210, and
// leaves the diamonds untouched.
TEST_F(RedeemPanelTest, ProcessingOrderNeedsTheDiamondsAtItsDeadline) {
  SetDiamonds(150);
  SetPaypal(10);
  AddRecord(ExchangeType::Paypal, 200, State::Processing);
  Open(UIPanelType::Redeem);
  const std::string row = RowPath(200);
  EXPECT_EQ(Row("PaypalExchangeItem").State, State::Processing);
  EXPECT_EQ(TextAt(row + "/NotCan/State/State"), "Processing");
  EXPECT_EQ(TextAt(row + "/NotCan/Processing/Slider/Process"), "150/200");
  EXPECT_FLOAT_EQ(SliderAt(row + "/NotCan/Processing/Slider").value(), 0.75f);
  EXPECT_EQ(TextAt(row + "/NotCan/Processing/Countdown"), "72:00:00");
  AdvanceWallDays(3);
  Step();
  EXPECT_EQ(Row("PaypalExchangeItem").State, State::Normal);
  EXPECT_FLOAT_EQ(paypal(), 210.0f) << "the dollars come back";
  EXPECT_EQ(diamonds(), 150);
  EXPECT_EQ(StoredRecords()[0][exchange_record::kState], "Normal");
}

// With enough diamonds the deadline takes 200 of the 250 and moves the order to Pending instead of
// ending it.
TEST_F(RedeemPanelTest, ProcessingOrderWithTheDiamondsMovesOnToWaitForVideos) {
  SetDiamonds(250);
  AddRecord(ExchangeType::Paypal, 200, State::Processing);
  AdvanceWallDays(3);
  Open(UIPanelType::Redeem);
  EXPECT_EQ(Row("PaypalExchangeItem").State, State::Pending);
  EXPECT_EQ(diamonds(), 50);
  EXPECT_EQ(store().GetInt(stored_key::kDiamond), 50);
  EXPECT_EQ(StoredRecords()[0][exchange_record::kState], "Pending");
  Step();
  // The deadline is not restarted by the change of state: 192 hours from creation less the 72
  // already gone leave 120.
  EXPECT_EQ(TextAt(RowPath(200) + "/NotCan/Pending/CountDown"), "120:00:00") << "eight days from its creation";
}

TEST_F(RedeemPanelTest, RowFollowsWhatTheRecordServiceDecided) {
  SetPaypal(0);
  AddRecord(ExchangeType::Paypal, 200, State::Pending, 10);
  Open(UIPanelType::Redeem);
  // No Step() follows this line, so the open row has not yet noticed the deadline and still holds
  // the order as Pending when the service decides it.
  AdvanceWallDays(8);
  WithdrawalRecords::Instance()->CheckExchangeRecord(false);  // fails it and refunds
  EXPECT_FLOAT_EQ(paypal(), 200.0f);
  // Two frames are run because the row may only catch up with the changed record in the first;
  // neither may add another 200.
  Step();
  Step();
  EXPECT_FLOAT_EQ(paypal(), 200.0f) << "the row does not refund a decided order again";
}

TEST_F(RedeemPanelTest, TappingATierNeedsItsDollars) {
  struct Case {
    float paypal;
    bool opens;
  } cases[] = {{199.99f, false}, {199.994f, false}, {199.996f, true}, {200.0f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.paypal);
    SetPaypal(c.paypal);
    Open(UIPanelType::Redeem);
    Step();
    ASSERT_EQ(TextAt(kRedeem + "/BG/PaypalShow"), c.opens ? "$200.00" : "$199.99") << "what the player sees decides";
    ui().PopPanel(UIPanelType::Redeem);
    SetPaypal(c.paypal);
    Open(UIPanelType::Redeem);
    ASSERT_TRUE(Press(RowPath(200)));
    if (c.opens) {
      EXPECT_TRUE(IsOpen(UIPanelType::RedeemConfirmPanel));
      // The tap hands type and value on to the confirmation, which has no other way to know the
      // row that was pressed.
      EXPECT_EQ(Chosen().type, ExchangeType::Paypal);
      EXPECT_EQ(Chosen().value, 200);
      Step();
      EXPECT_EQ(TextAt(kConfirm + "/BG/CardValue"), "$200");
    } else {
      EXPECT_EQ(Tip(), "You don't have enough dollars") << "the balance is shown in dollars";
      EXPECT_TRUE(IsOpen(UIPanelType::Redeem));
    }
    EXPECT_FLOAT_EQ(paypal(), c.paypal) << "tapping charges nothing";
    ui().PopPanel(UIPanelType::Redeem);
  }
}

// A balance shown as "200.00" orders the 200 row to the end: tap, address, confirm. What
// it pays leaves the balance at 0.00, never below.
TEST_F(RedeemPanelTest, BalanceShownAsJustEnoughPaysForTheTierAndLeavesNothingBelowZero) {
  // Taking 200 from 199.996 would give about -0.004, so the charge has to stop at zero. The value
  // in memory and the stored one are both checked for it.
  SetPaypal(199.996f);
  Open(UIPanelType::Redeem);
  ASSERT_TRUE(Press(RowPath(200)));
  ASSERT_TRUE(IsOpen(UIPanelType::RedeemConfirmPanel)) << Tip();
  Step();
  // The address is typed into two fields that have to agree before the confirm button places the
  // order.
  TypeEmails("player@example.com", "player@example.com");
  ASSERT_TRUE(Press(kConfirm + "/BG/RedeemConfirm"));
  EXPECT_EQ(Tip(), "");
  EXPECT_TRUE(IsOpen(UIPanelType::Redeem));
  EXPECT_GE(paypal(), 0.0f);
  EXPECT_GE(store().GetFloat(stored_key::kPaypal), 0.0f);
  Step();
  EXPECT_EQ(TextAt(kRedeem + "/BG/PaypalShow"), "$0.00");
  ASSERT_EQ(StoredRecords().size(), 1u);
  EXPECT_EQ(StoredRecords()[0][exchange_record::kAmount], "200");
  EXPECT_EQ(Row("PaypalExchangeItem").State, State::Pending);
}

// With cash-out switched off the dollar screens stay closed wherever they are asked for,
// and a PayPal tier handed to the confirmation is not ordered.
TEST_F(RedeemPanelTest, WithCashOutSwitchedOffNoDollarScreenOpensAndNoPaypalOrderIsPlaced) {
  // Set before anything is opened, since the refusal happens when a panel is asked for.
  CashOutSwitch::Set(false);
  SetPaypal(500);
  for (UIPanelType type : {UIPanelType::Redeem, UIPanelType::NoviceRedeem}) {
    Open(type);
    EXPECT_FALSE(IsOpen(type)) << PanelTypeName(type);
    EXPECT_EQ(ui().TopPanel(), nullptr);
  }
  // Skips the list and hands the tier straight to the confirmation. That panel still opens, as
  // gift cards use it too, so it has to refuse the PayPal type by itself: nothing charged, no
  // record, and the panel closed.
  Open(UIPanelType::RedeemConfirmPanel, RedeemChoice{ExchangeType::Paypal, 200});
  TypeEmails("player@example.com", "player@example.com");
  ASSERT_TRUE(Press(kConfirm + "/BG/RedeemConfirm"));
  EXPECT_FLOAT_EQ(paypal(), 500.0f);
  EXPECT_TRUE(Records().empty());
  EXPECT_EQ(ui().TopPanel(), nullptr);
}

TEST_F(RedeemPanelTest, BalancesAndButtons) {
  SetPaypal(12.5f);
  SetDiamonds(2500);
  Open(UIPanelType::Redeem);
  Step();
  // The balance box has no dollar picture: its text carries the symbol, grouped.
  EXPECT_EQ(TextAt(kRedeem + "/BG/PaypalShow"), "$12.50");
  EXPECT_EQ(TextAt(kRedeem + "/PaypalShow/Paypal"), "12.50");
  EXPECT_EQ(TextAt(kRedeem + "/DiamondShow/Diamond"), "2.5K");
  // No Step() from here on: both texts must follow a change of the balance at once, without
  // waiting for a frame.
  SetPaypal(3);
  EXPECT_EQ(TextAt(kRedeem + "/BG/PaypalShow"), "$3.00");
  SetPaypal(11345.68f);
  EXPECT_EQ(TextAt(kRedeem + "/BG/PaypalShow"), "$11,345.68");
  EXPECT_EQ(TextAt(kRedeem + "/PaypalShow/Paypal"), "11,345.68");
  ASSERT_TRUE(Press(kRedeem + "/BG/Exit"));
  EXPECT_EQ(ui().TopPanel(), nullptr);
}

TEST_F(RedeemPanelTest, DamagedRecordInTheListIsSkippedByTheRows) {
  // The first field should be the creation time. The unreadable record keeps its place at index 0,
  // so the valid order behind it is found at index 1 and not renumbered.
  AddRecordFields({"not a time", "Paypal", "200", "Pending", "0"});
  AddRecord(ExchangeType::Paypal, 200, State::Pending, 2);
  Open(UIPanelType::Redeem);
  EXPECT_EQ(Row("PaypalExchangeItem")._iRecordIndex, 1);
  EXPECT_EQ(TextAt(RowPath(200) + "/NotCan/Pending/Slider/Process"), "2/100");
}

}  // namespace
}  // namespace dg::testing
