// The novice offer: progress, its countdown from the stored deadline, and the two
// sub-views that bind the address and cash out the 1000 dollars.
#include "cashout/cashout_fixture.h"
#include "cashout/novice_redeem_panel.h"
#include "cashout/paypal_exchange_item.h"
#include "panels/panel_manager.h"
#include "platform/drivers/store/key_value_store.h"
#include "platform/engine/ui/input_field.h"
#include "platform/engine/ui/slider.h"
#include "services/game_service.h"
#include "services/player_service.h"
#include "services/stored_keys.h"

namespace dg::testing {
namespace {

class NoviceRedeemTest : public CashoutTest {
 protected:
  static inline const std::string kOne = kNovice + "/SubPanelOne";
  static inline const std::string kTwo = kNovice + "/SubPanelTwo";
  static inline const std::string kBar = kNovice + "/BG/PaypalExchangeItem/NotCan/Processing/Slider";

  // The offer's deadline, `seconds` from now.
  void SetDeadlineIn(double seconds) {
    // Taken from the manual wall clock, so the time left is exact and a negative value puts the
    // deadline in the past.
    store().SetString(stored_key::kNoviceRewards, DateTime::UtcNow().AddSeconds(seconds).ToStoredText());
  }
  // Unlike Open, this runs no frame after the push, so whatever a test reads next was set by the
  // opening itself.
  void OpenWithTimeLeft(double seconds) {
    SetDeadlineIn(seconds);
    ui().PushPanel(UIPanelType::NoviceRedeem);
  }
  void TypeInto(const std::string& path, const std::string& text) {
    Find(path)->GetComponent<InputField>()->SetText(text);
  }
};

TEST_F(NoviceRedeemTest, AfterTheDeadlineThePanelClosesAtOnce) {
  // One second past the deadline is enough: the panel must be hidden again before PushPanel
  // returns.
  OpenWithTimeLeft(-1);
  EXPECT_FALSE(Shown(kNovice)) << "hidden without a frame";
  EXPECT_EQ(ui().TopPanel(), nullptr) << "hidden, so no longer the manager's open panel";
  EXPECT_EQ(TextAt(kNovice + "/BG/TimeShow"), "--:--:--") << "no countdown was shown";
  EXPECT_EQ(store().GetString(stored_key::kNoviceRewardsState), "") << "the stored keys stay";
}

TEST_F(NoviceRedeemTest, MissingOrUnreadableDeadlineCountsAsOver) {
  // Empty text and a word that is no date must end the same way, with the offer over rather than
  // open without a limit.
  for (const char* stored : {"", "tomorrow"}) {
    SCOPED_TRACE(stored);
    store().SetString(stored_key::kNoviceRewards, stored);
    ui().PushPanel(UIPanelType::NoviceRedeem);
    EXPECT_FALSE(Shown(kNovice));
    ui().PopPanel(UIPanelType::NoviceRedeem);
  }
}

TEST_F(NoviceRedeemTest, CountsDownOnFrameTimeFromTheStoredDeadline) {
  OpenWithTimeLeft(23 * 3600 + 59 * 60 + 30);
  EXPECT_EQ(TextAt(kNovice + "/BG/TimeShow"), "23:59:30");
  // 23:59:30 less half a second leaves 23:59:29.5, shown as 23:59:29, so the fraction is cut off
  // and not rounded up. One more second leaves 23:59:28.5 and shows 23:59:28.
  Advance(0.5);
  EXPECT_EQ(TextAt(kNovice + "/BG/TimeShow"), "23:59:29");
  Advance(1.0);
  EXPECT_EQ(TextAt(kNovice + "/BG/TimeShow"), "23:59:28");
  // Leaving and coming back: the time is read from the stored deadline again.
  ASSERT_TRUE(Press(kNovice + "/BG/Exit"));
  EXPECT_EQ(ui().TopPanel(), nullptr);
  // Sixty seconds on the wall clock turn 23:59:30 into 23:58:30 exactly. The 1.5 seconds of frame
  // time spent above are not missing from it, which shows that the reopened panel starts from the
  // stored deadline and not from its old countdown.
  AdvanceWall(60);
  ui().PushPanel(UIPanelType::NoviceRedeem);
  EXPECT_EQ(TextAt(kNovice + "/BG/TimeShow"), "23:58:30");
}

TEST_F(NoviceRedeemTest, ClosesItselfWhenTheTimeRunsOut) {
  OpenWithTimeLeft(2);
  Advance(1.0);
  EXPECT_TRUE(IsOpen(UIPanelType::NoviceRedeem));
  // One second was left, so 1.1 seconds overshoot the end by a tenth; the text must still stop at
  // zero and not go negative.
  Advance(1.1);
  EXPECT_FALSE(IsOpen(UIPanelType::NoviceRedeem));
  EXPECT_FALSE(Shown(kNovice));
  EXPECT_EQ(TextAt(kNovice + "/BG/TimeShow"), "00:00:00") << "the clock stops at zero";
}

TEST_F(NoviceRedeemTest, ProgressTowardsTheThousandDollars) {
  // The balance as every balance reads, two decimals.
  struct Case {
    float paypal;
    const char* text;
    // The balance divided by 1000 and capped at 1: 12.5 gives 0.0125, while 1500 would give 1.5
    // and is held at a full bar.
    float bar;
  } cases[] = {{1500, "1,500.00/1,000", 1.0f},
               {999.99f, "999.99/1,000", 0.99999f},
               {12.5f, "12.50/1,000", 0.0125f},
               {0, "0.00/1,000", 0},
               {395.44986f, "395.45/1,000", 0.39545f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SetPaypal(c.paypal);
    OpenWithTimeLeft(3600);
    EXPECT_EQ(TextAt(kBar + "/Process"), c.text);
    // The bar is compared with a tolerance because it comes from the float balance, not from the
    // rounded text: 395.44986 reads "395.45" but fills 0.39544986, within 1e-4 of the expected
    // 0.39545.
    EXPECT_NEAR(SliderAt(kBar).value(), c.bar, 1e-4);
    ui().PopPanel(UIPanelType::NoviceRedeem);
  }
}

// Play resumes (and the offer opens) while a reward's icons are still flying: the dollars
// that land afterwards show on the open panel.
TEST_F(NoviceRedeemTest, TheProgressFollowsTheBalanceWhileOpen) {
  SetPaypal(0);
  OpenWithTimeLeft(3600);
  Step();
  EXPECT_EQ(TextAt(kBar + "/Process"), "0.00/1,000");
  // No frame runs between this change and the checks below, so the panel has to react to the
  // balance change itself and not wait for its next update.
  PlayerService::Instance()->SetPaypalNum(296.13f);
  EXPECT_EQ(TextAt(kBar + "/Process"), "296.13/1,000");
  EXPECT_NEAR(SliderAt(kBar).value(), 0.29613f, 1e-4);
}

TEST_F(NoviceRedeemTest, CashOutLeadsToBindingOrToTheBoundAddress) {
  struct Case {
    float paypal;
    const char* email;
    const char* tip;
    bool one, two;
  } cases[] = {
      {999.99f, "", "You don't have enough dollars", false, false},
      {1000, "", "", true, false},
      {999.996f, "", "", true, false},  // shown as 1000.00: enough
      {1000, "player@example.com", "", false, true},
  };
  // The balance is judged at cents: 999.99 is refused, while 999.996 rounds to 1000.00 and passes.
  // With enough dollars, the stored address decides which sub-view opens: the binding one when it
  // is empty, the cash-out one otherwise.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.paypal) + " " + c.email);
    SetPaypal(c.paypal);
    store().SetString(stored_key::kEmail, c.email);
    OpenWithTimeLeft(3600);
    ASSERT_TRUE(Press(kNovice + "/BG/Confirm"));
    // An empty expected tip is skipped and not compared, as the message of an earlier row may
    // still be showing.
    if (*c.tip) {
      EXPECT_EQ(Tip(), c.tip);
    }
    EXPECT_EQ(Shown(kOne), c.one);
    EXPECT_EQ(Shown(kTwo), c.two);
    if (c.two) {
      EXPECT_EQ(TextAt(kTwo + "/Card/EmailBox/EmailShow"), c.email);
    }
    if (c.one || c.two) {
      // Opening either sub-view already sets the current exchange to the 1000-dollar PayPal order,
      // before anything is charged.
      EXPECT_EQ(GameService::Instance()->curExchangeType, ExchangeType::Paypal);
      EXPECT_EQ(GameService::Instance()->curExchangeValue, 1000);
    }
    // Both sub-views are hidden by hand, so that one opened in this row cannot satisfy or spoil
    // the Shown checks of the next.
    Find(kOne)->SetActive(false);
    Find(kTwo)->SetActive(false);
    ui().PopPanel(UIPanelType::NoviceRedeem);
  }
}

TEST_F(NoviceRedeemTest, BindingChecksTheAddressAndTheDollars) {
  SetPaypal(1000);
  OpenWithTimeLeft(3600);
  ASSERT_TRUE(Press(kNovice + "/BG/Confirm"));
  ASSERT_TRUE(Shown(kOne));
  struct Case {
    float paypal;
    const char* first;
    const char* second;
    const char* tip;
  } refused[] = {
      {1000, "no-at-sign.example.com", "no-at-sign.example.com", "The mailbox is not in the correct format"},
      {1000, "player@example.com", "Player@example.com", "The two inputs are not the same"},
      {999.99f, "player@example.com", "player@example.com", "You don't have enough dollars"},
  };
  // Each row breaks one rule only: a malformed address typed twice alike, two valid addresses that
  // differ in the case of one letter, and a valid pair with a cent too little. The tip therefore
  // names the check that stopped it.
  for (const Case& c : refused) {
    SCOPED_TRACE(c.tip);
    SetPaypal(c.paypal);
    TypeInto(kOne + "/Card/Email", c.first);
    TypeInto(kOne + "/Card/EmailConfirm", c.second);
    ASSERT_TRUE(Press(kOne + "/Card/Go"));
    EXPECT_EQ(Tip(), c.tip);
    EXPECT_FALSE(store().HasKey(stored_key::kEmail)) << "the address is not stored";
    EXPECT_TRUE(Shown(kOne));
  }
  // The last refused row left 999.99 dollars, which would stop the valid address below as well.
  SetPaypal(1000);
  TypeInto(kOne + "/Card/Email", "用户@例子.com");
  TypeInto(kOne + "/Card/EmailConfirm", "用户@例子.com");
  ASSERT_TRUE(Press(kOne + "/Card/Go"));
  EXPECT_EQ(store().GetString(stored_key::kEmail), "用户@例子.com");
  EXPECT_FALSE(Shown(kOne));
  EXPECT_TRUE(Shown(kTwo));
  EXPECT_EQ(TextAt(kTwo + "/Card/EmailBox/EmailShow"), "用户@例子.com");
  EXPECT_FLOAT_EQ(paypal(), 1000.0f) << "binding charges nothing";
  // Rebinding swaps the two sub-views, so an address already stored can still be replaced.
  ASSERT_TRUE(Press(kTwo + "/Card/Rebind"));
  EXPECT_TRUE(Shown(kOne));
  EXPECT_FALSE(Shown(kTwo));
  ASSERT_TRUE(Press(kOne + "/Card/Exit"));
  EXPECT_FALSE(Shown(kOne));
  EXPECT_TRUE(Shown(kNovice)) << "the sub-view closes alone";
}

// Bound on the novice offer, the address is not asked for twice on the next withdrawal:
// the confirmation opens with it in both inputs, and a tap on confirm orders.
TEST_F(NoviceRedeemTest, AnAddressBoundHereFillsTheNextConfirmation) {
  // 1200 passes the offer's check for 1000, pays for the 200 tier and leaves 1000, which still
  // covers the 300 tier tapped at the end.
  SetPaypal(1200);
  OpenWithTimeLeft(3600);
  ASSERT_TRUE(Press(kNovice + "/BG/Confirm"));
  TypeInto(kOne + "/Card/Email", "player@example.com");
  TypeInto(kOne + "/Card/EmailConfirm", "player@example.com");
  ASSERT_TRUE(Press(kOne + "/Card/Go"));
  ASSERT_TRUE(Shown(kTwo));
  ASSERT_TRUE(Press(kNovice + "/BG/Exit"));
  Open(UIPanelType::Redeem);
  ASSERT_TRUE(Press(RowPath(200)));
  // The tip is added to the failure message because it tells why the row refused to open the
  // confirmation.
  ASSERT_TRUE(IsOpen(UIPanelType::RedeemConfirmPanel)) << Tip();
  EXPECT_EQ(Find(kConfirm + "/BG/EmailInputField1")->GetComponent<InputField>()->text(), "player@example.com");
  EXPECT_EQ(Find(kConfirm + "/BG/EmailInputField2")->GetComponent<InputField>()->text(), "player@example.com");
  ASSERT_TRUE(Press(kConfirm + "/BG/RedeemConfirm"));
  EXPECT_EQ(Tip(), "");
  EXPECT_FLOAT_EQ(paypal(), 1000.0f);
  ASSERT_EQ(StoredRecords().size(), 1u);

  // What the player types on the confirmation is theirs: a different address stays.
  TypeEmails("other@example.com", "other@example.co");
  // An address was bound above, so filling the inputs again at this opening would overwrite the
  // typed text. The two inputs differ on purpose, to show that each keeps its own.
  ASSERT_TRUE(Press(RowPath(300)));
  ASSERT_TRUE(IsOpen(UIPanelType::RedeemConfirmPanel)) << Tip();
  EXPECT_EQ(Find(kConfirm + "/BG/EmailInputField1")->GetComponent<InputField>()->text(), "other@example.com");
  EXPECT_EQ(Find(kConfirm + "/BG/EmailInputField2")->GetComponent<InputField>()->text(), "other@example.co");
}

TEST_F(NoviceRedeemTest, CashOutWithExactlyAThousandDollarsOpensTheNoviceOrder) {
  SetPaypal(1000);
  // A few diamonds that must come through untouched, since this order is paid in dollars alone.
  SetDiamonds(3);
  store().SetString(stored_key::kEmail, "player@example.com");
  OpenWithTimeLeft(3600);
  ASSERT_TRUE(Press(kNovice + "/BG/Confirm"));
  ASSERT_TRUE(Press(kTwo + "/Card/CashOut"));
  EXPECT_FLOAT_EQ(paypal(), 0.0f);
  // The wallet and the store are checked separately: the charge must already be saved, not just
  // applied in memory.
  EXPECT_FLOAT_EQ(store().GetFloat(stored_key::kPaypal, -1), 0.0f);
  EXPECT_EQ(diamonds(), 3);
  EXPECT_EQ(store().GetString(stored_key::kNoviceRewardsState), "process");
  const ExchangeRecordFields expected = {"2026/01/01 00:00:00", "Paypal", "1000", "Pending", "0"};
  ASSERT_EQ(StoredRecords().size(), 1u);
  EXPECT_EQ(StoredRecords()[0], expected);
  EXPECT_FALSE(Shown(kNovice));
  EXPECT_FALSE(Shown(kTwo));
  EXPECT_TRUE(IsOpen(UIPanelType::Redeem));
  ASSERT_TRUE(Shown(kNoviceRow));
  EXPECT_EQ(Row("PaypalExchangeItem (5)").State, PaypalExchangeState::Pending);
  // The new order is the only record, so the row must point at index 0 of the list.
  EXPECT_EQ(Row("PaypalExchangeItem (5)")._iRecordIndex, 0);
  // The countdown text is read after a frame. The wall clock has not been moved since the order,
  // so the full 24 hours are left.
  Step();
  EXPECT_EQ(TextAt(kNoviceRow + "/NotCan/Pending/CountDown"), "24:00:00");
}

TEST_F(NoviceRedeemTest, CashOutNeedsABoundAddressAndTheDollars) {
  SetPaypal(1000);
  OpenWithTimeLeft(3600);
  // Confirm would lead to the binding view here, so the cash-out view is forced open to reach the
  // check behind its own button.
  Find(kTwo)->SetActive(true);  // no address bound
  ASSERT_TRUE(Press(kTwo + "/Card/CashOut"));
  EXPECT_EQ(Tip(), "Please bind the mailbox first");
  Find(kTwo)->SetActive(false);
  store().SetString(stored_key::kEmail, "player@example.com");
  // With an address now stored, one missing cent is the only thing left that can refuse the order.
  SetPaypal(999.99f);
  Find(kTwo)->SetActive(true);
  ASSERT_TRUE(Press(kTwo + "/Card/CashOut"));
  EXPECT_EQ(Tip(), "You don't have enough dollars");
  EXPECT_TRUE(Records().empty());
  EXPECT_FLOAT_EQ(paypal(), 999.99f);
  EXPECT_TRUE(IsOpen(UIPanelType::NoviceRedeem));
}

}  // namespace
}  // namespace dg::testing
