// The confirmation: address checks, payment by kind, the record, and back to the list.
#include "cashout/cashout_fixture.h"
#include "cashout/paypal_exchange_item.h"
#include "cashout/redeem_confirm_panel.h"
#include "panels/panel_manager.h"
#include "platform/drivers/store/key_value_store.h"
#include "platform/engine/ui/image.h"
#include "platform/engine/ui/input_field.h"
#include "services/game_service.h"
#include "services/stored_keys.h"

namespace dg::testing {
namespace {

namespace rec = exchange_record;

class RedeemConfirmTest : public CashoutTest {
 protected:
  // Hands a choice to the confirmation as the lists do, and opens it.
  void Choose(ExchangeType type, int value) { Open(UIPanelType::RedeemConfirmPanel, RedeemChoice{type, value}); }
  // A failed ASSERT leaves only this helper, not the test that called it, so the checks after a
  // missed press still run and may fail too.
  void Confirm() { ASSERT_TRUE(Press(kConfirm + "/BG/RedeemConfirm")); }
  // Nothing was charged or recorded.
  void ExpectUnchanged(float dollars, int gems) {
    EXPECT_FLOAT_EQ(paypal(), dollars);
    EXPECT_EQ(diamonds(), gems);
    // The list in memory and the stored count are both checked, so a record that reached just one
    // of them is noticed. The test must not have any records of its own when it calls this.
    EXPECT_TRUE(Records().empty());
    EXPECT_EQ(store().GetInt(stored_key::kExchangeRecord, 0), 0);
    // A refusal keeps the confirmation open, so the player can correct the input and try again.
    EXPECT_TRUE(IsOpen(UIPanelType::RedeemConfirmPanel));
  }
};

TEST_F(RedeemConfirmTest, ShowsTheCardAndValueHandedOver) {
  Choose(ExchangeType::Steam, 50);
  EXPECT_EQ(TextAt(kConfirm + "/BG/CardValue"), "$50");
  EXPECT_EQ(Find(kConfirm + "/BG/CardType")->GetComponent<Image>()->sprite, "Art/Cards/steam.svg");
}

TEST_F(RedeemConfirmTest, AddressChecksStopWithTheirTips) {
  // More than the 200 dollars of the tier, so that only the address can stop the order.
  SetPaypal(500);
  struct Case {
    const char* first;
    const char* second;
    const char* tip;
  } cases[] = {
      {"player@localhost", "player@localhost", "The mailbox is not in the correct format"},
      {"player@@example.com", "player@@example.com", "The mailbox is not in the correct format"},
      {"Player@Example.com", "player@example.com", "The two inputs are not the same"},
      {"player@example.com", "player@example.co", "The two inputs are not the same"},
  };
  // Opened once for all rows, because a refused order leaves the panel open with the same choice.
  Choose(ExchangeType::Paypal, 200);
  // The first two rows repeat a malformed address, so only the format can fail. The last two pair
  // valid addresses that differ, one of them by letter case alone, so the comparison is exact.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    TypeEmails(c.first, c.second);
    Confirm();
    EXPECT_EQ(Tip(), c.tip);
    ExpectUnchanged(500, 0);
    EXPECT_EQ(Find(kConfirm + "/BG/EmailInputField1")->GetComponent<InputField>()->text(), c.first)
        << "the inputs keep what was typed";
  }
}

TEST_F(RedeemConfirmTest, PaypalTierWithExactlyItsDollars) {
  // The boundary of the dollar check: a balance equal to the price is enough and goes down to
  // zero.
  SetPaypal(200);
  SetDiamonds(40);
  Choose(ExchangeType::Paypal, 200);
  TypeEmails("player@example.com", "player@example.com");
  Confirm();
  EXPECT_FLOAT_EQ(paypal(), 0.0f);
  EXPECT_FLOAT_EQ(store().GetFloat(stored_key::kPaypal, -1), 0.0f);
  EXPECT_EQ(diamonds(), 40);
  ASSERT_EQ(StoredRecords().size(), 1u);
  const ExchangeRecordFields expected = {"2026/01/01 00:00:00", "Paypal", "200", "Pending", "0"};
  // The same fields must be found in the store and in the list, as the panels work from the list
  // and a restart from the store.
  EXPECT_EQ(StoredRecords()[0], expected);
  EXPECT_EQ(Records()[0], expected);
  EXPECT_EQ(store().GetString(stored_key::kNoviceRewardsState), "") << "only the novice value marks the novice order";
  EXPECT_TRUE(IsOpen(UIPanelType::Redeem)) << "the list replaces the confirmation";
  EXPECT_EQ(Row("PaypalExchangeItem").State, PaypalExchangeState::Pending) << "and shows the new order";
  EXPECT_EQ(store().GetString(stored_key::kEmail), "") << "the address is only checked";
}

TEST_F(RedeemConfirmTest, PaypalTierWithoutItsDollars) {
  SetPaypal(199.99f);
  // Plenty of diamonds, to show that they do not stand in for the missing cent of a dollar tier.
  SetDiamonds(5000);
  Choose(ExchangeType::Paypal, 200);
  TypeEmails("player@example.com", "player@example.com");
  Confirm();
  EXPECT_EQ(Tip(), "You don't have enough dollars");
  ExpectUnchanged(199.99f, 5000);
}

// A gift card costs the price its card on the prize list shows: twenty diamonds a dollar.
TEST_F(RedeemConfirmTest, GiftCardIsChargedThePriceThePrizeListShows) {
  struct Case {
    int diamonds;
    bool ordered;
  } cases[] = {{99, false}, {1999, false}, {2000, true}, {2600, true}};
  // The price is 100 * 20 = 2000 diamonds. 99 is below even the face value, and 1999 would pay if
  // the face value were charged in diamonds, so it tells the two prices apart. 2600 leaves 600.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.diamonds);
    // The row with 2000 diamonds leaves an order behind, which would make the count of one below
    // fail for the next row.
    ClearRecords();
    SetDiamonds(c.diamonds);
    SetPaypal(1000);
    Choose(ExchangeType::Amazon, 100);
    TypeEmails("player@example.com", "player@example.com");
    Confirm();
    if (!c.ordered) {
      EXPECT_EQ(Tip(), "You don't have enough diamonds");
      ExpectUnchanged(1000, c.diamonds);
      continue;
    }
    EXPECT_EQ(diamonds(), c.diamonds - 2000);
    EXPECT_EQ(store().GetInt(stored_key::kDiamond), c.diamonds - 2000);
    EXPECT_FLOAT_EQ(paypal(), 1000.0f) << "no dollars for a gift card";
    ASSERT_EQ(StoredRecords().size(), 1u);
    EXPECT_EQ(StoredRecords()[0][rec::kType], "Amazon");
    EXPECT_EQ(StoredRecords()[0][rec::kAmount], "100");
    EXPECT_EQ(StoredRecords()[0][rec::kState], "Pending");
    EXPECT_TRUE(IsOpen(UIPanelType::Redeem));
  }
}

TEST_F(RedeemConfirmTest, PaypalValue1000IsPaidInDiamondsAndOpensTheNoviceOrder) {
  SetPaypal(1500);
  SetDiamonds(1200);
  // This value is paid at one diamond per dollar, not twenty: 1200 - 1000 leaves 200. The 1500
  // dollars would also cover it and must stay untouched, unlike in the novice offer, where the
  // same order is charged in dollars.
  Choose(ExchangeType::Paypal, 1000);
  TypeEmails("player@example.com", "player@example.com");
  Confirm();
  EXPECT_EQ(diamonds(), 200);
  EXPECT_FLOAT_EQ(paypal(), 1500.0f);
  EXPECT_EQ(store().GetString(stored_key::kNoviceRewardsState), "process");
  ASSERT_EQ(StoredRecords().size(), 1u);
  EXPECT_EQ(StoredRecords()[0][rec::kAmount], "1000");
  EXPECT_TRUE(Shown(kNoviceRow));
}

TEST_F(RedeemConfirmTest, InputsKeepTheirTextAcrossOpenings) {
  Choose(ExchangeType::Paypal, 300);
  // The two texts differ in their endings, so a panel that copied one input into the other would
  // be noticed on reopening.
  TypeEmails("kept@example.com", "kept@example.co");
  ASSERT_TRUE(Press(kConfirm + "/BG/Exit"));
  EXPECT_EQ(ui().TopPanel(), nullptr) << "closing leaves no panel open";
  Choose(ExchangeType::Paypal, 400);
  EXPECT_EQ(Find(kConfirm + "/BG/EmailInputField1")->GetComponent<InputField>()->text(), "kept@example.com");
  EXPECT_EQ(Find(kConfirm + "/BG/EmailInputField2")->GetComponent<InputField>()->text(), "kept@example.co");
  // The text of the inputs survives, but the choice does not: the second opening must show its own
  // 400 and not the earlier 300.
  EXPECT_EQ(TextAt(kConfirm + "/BG/CardValue"), "$400");
}

TEST_F(RedeemConfirmTest, WithoutAChoiceFromAListNothingIsOrdered) {
  SetPaypal(500);
  // A value of 0 matches no tier. The address is valid and the balance is ample, so the missing
  // choice alone has to stop the order.
  Choose(ExchangeType::Paypal, 0);
  TypeEmails("player@example.com", "player@example.com");
  Confirm();
  ExpectUnchanged(500, 0);
}

TEST_F(RedeemConfirmTest, BalancesFollowTheWallet) {
  SetPaypal(7.25f);
  SetDiamonds(999);
  Choose(ExchangeType::Paypal, 200);
  Step();
  // Dollars are shown with two decimals, and 999 diamonds are still written out in full.
  EXPECT_EQ(TextAt(kConfirm + "/PaypalShow/Paypal"), "7.25");
  EXPECT_EQ(TextAt(kConfirm + "/DiamondShow/Diamond"), "999");
}

}  // namespace
}  // namespace dg::testing
