// The prize list: gift cards priced at twenty diamonds per dollar, charged their face value.
#include <set>

#include "cashout/cashout_enums.h"
#include "cashout/cashout_fixture.h"
#include "cashout/diamond_exchange_item.h"
#include "panels/panel_manager.h"
#include "platform/drivers/store/key_value_store.h"
#include "platform/engine/ui/image.h"
#include "platform/engine/ui/input_field.h"
#include "services/game_service.h"
#include "services/stored_keys.h"

namespace dg::testing {
namespace {

class PrizeRedeemTest : public CashoutTest {
 protected:
  DiamondExchangeItem& Card(const std::string& name) {
    GameObject* o = Find(kCards + name);
    auto* card = o ? o->GetComponent<DiamondExchangeItem>() : nullptr;
    if (!card) throw std::runtime_error("no card " + name);
    return *card;
  }
};

TEST_F(PrizeRedeemTest, CardOfFiftyDollarsNeedsAThousandDiamonds) {
  struct Case {
    int diamonds;
    std::string shown;
    bool opens;
  } cases[] = {{999, "999", false}, {1000, "1,000", true}};
  // A 50-dollar card needs 50 * 20 = 1000 diamonds, so the two rows sit one diamond below the
  // price and exactly on it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.diamonds);
    SetDiamonds(c.diamonds);
    Open(UIPanelType::PrizeRedeem);
    EXPECT_EQ(TextAt(kCards + "Amazon 50/Price"), "$50");
    EXPECT_EQ(TextAt(kCards + "Amazon 50/Process"), c.shown + "/1,000");
    ASSERT_TRUE(Press(kCards + "Amazon 50"));
    if (c.opens) {
      EXPECT_TRUE(IsOpen(UIPanelType::RedeemConfirmPanel));
      // Type and value are read back from the confirmation, which shows that the card handed over
      // its own choice and not just that a panel opened.
      EXPECT_EQ(Chosen().type, ExchangeType::Amazon);
      EXPECT_EQ(Chosen().value, 50);
    } else {
      EXPECT_EQ(Tip(), "You don't have enough diamonds");
      EXPECT_TRUE(IsOpen(UIPanelType::PrizeRedeem));
    }
    EXPECT_EQ(diamonds(), c.diamonds) << "choosing charges nothing";
    // Cards take their progress when the list opens, so it is closed here for the next row's
    // balance to appear.
    ui().PopPanel(UIPanelType::PrizeRedeem);
  }
}

TEST_F(PrizeRedeemTest, SteamCardFromTheListToTheRecord) {
  // Exactly the price of the card, 100 * 20, so the order must succeed and leave nothing.
  SetDiamonds(2000);
  Open(UIPanelType::PrizeRedeem);
  ASSERT_TRUE(Press(kCards + "Steam 100"));
  Step();
  EXPECT_EQ(TextAt(kConfirm + "/BG/CardValue"), "$100");
  TypeEmails("player@example.com", "player@example.com");
  ASSERT_TRUE(Press(kConfirm + "/BG/RedeemConfirm"));
  EXPECT_EQ(diamonds(), 0) << "the card costs the 2000 diamonds it showed";
  ASSERT_EQ(StoredRecords().size(), 1u);
  // The amount recorded is the face value of 100 dollars, not the 2000 diamonds paid for it; the
  // last field counts the videos, none so far.
  const ExchangeRecordFields expected = {"2026/01/01 00:00:00", "Steam", "100", "Pending", "0"};
  EXPECT_EQ(StoredRecords()[0], expected);
  EXPECT_TRUE(IsOpen(UIPanelType::Redeem));
}

TEST_F(PrizeRedeemTest, CardWithoutADenominationIsAHundredDollarCard) {
  SetDiamonds(1999);
  // Made straight from the prefab, outside the list, so the card shows the denomination it has
  // when none is chosen for it.
  GameObject* card = Instantiate("Prefabs/Cashout/DiamondExchangeItem", canvas);
  Step();
  auto* item = card->GetComponent<DiamondExchangeItem>();
  EXPECT_EQ(item->Num, ExchangeDiamondNum::Standard_100);
  EXPECT_EQ(TextAt("Canvas/DiamondExchangeItem/Process"), "1,999/2,000");
  EXPECT_EQ(TextAt("Canvas/DiamondExchangeItem/Price"), "$100");
  // 1999 is one diamond short of the default card's 2000, so the press must be refused and not
  // fall through to a cheaper denomination.
  ASSERT_TRUE(Press("Canvas/DiamondExchangeItem"));
  EXPECT_EQ(Tip(), "You don't have enough diamonds");
}

TEST_F(PrizeRedeemTest, ProgressIsReadAtEachOpeningOnly) {
  SetDiamonds(1350);
  Open(UIPanelType::PrizeRedeem);
  EXPECT_EQ(TextAt(kCards + "Amazon 100/Process"), "1,350/2,000");
  SetDiamonds(1500);
  // Even a frame after the balance has changed, the card keeps its old figure; the next opening
  // refreshes it.
  Step();
  EXPECT_EQ(TextAt(kCards + "Amazon 100/Process"), "1,350/2,000");
  // The balance display shortens 1500 to "1.5K", while a card writes the same number out as
  // "1,500".
  EXPECT_EQ(TextAt(kPrize + "/DiamondShow/Diamond"), "1.5K") << "the balance itself follows";
  ui().PopPanel(UIPanelType::PrizeRedeem);
  Open(UIPanelType::PrizeRedeem);
  EXPECT_EQ(TextAt(kCards + "Amazon 100/Process"), "1,500/2,000");
}

// Every card is named after its type and face value, and every non-PayPal type is offered.
TEST_F(PrizeRedeemTest, ListOffersEveryGiftCardKindNamedByTypeAndValue) {
  Open(UIPanelType::PrizeRedeem);
  // kCards ends in a slash for appending card names; without it the path names the container whose
  // children are walked here.
  GameObject* content = Find(kCards.substr(0, kCards.size() - 1));
  ASSERT_NE(content, nullptr);
  std::set<ExchangeType> kinds;
  for (int i = 0; i < content->childCount(); ++i) {
    GameObject* o = content->child(i);
    auto* card = o->GetComponent<DiamondExchangeItem>();
    ASSERT_NE(card, nullptr) << o->name();
    // The other tests find cards by names such as "Amazon 50", so a card whose type or value
    // changes without its name would make them press the wrong one.
    EXPECT_EQ(o->name(), std::string(ExchangeTypeName(card->Type)) + " " + std::to_string(FaceValue(card->Num)));
    EXPECT_NE(card->Type, ExchangeType::Paypal);
    EXPECT_EQ(card->_imgType->sprite, GameService::Instance()->CardPictures().at(card->Type)) << o->name();
    kinds.insert(card->Type);
  }
  // The set drops repeats, so several values of one kind count once, and a missing kind shows as a
  // smaller number.
  EXPECT_EQ(kinds.size(), 7u);
}

TEST(ExchangeDiamondNum, FaceValuesAndPrices) {
  struct Case {
    ExchangeDiamondNum num;
    const char* name;
    int dollars;
  } cases[] = {
      {ExchangeDiamondNum::Standard_50, "Standard_50", 50},    {ExchangeDiamondNum::Standard_100, "Standard_100", 100},
      {ExchangeDiamondNum::Standard_200, "Standard_200", 200}, {ExchangeDiamondNum::Standard_300, "Standard_300", 300},
      {ExchangeDiamondNum::Standard_400, "Standard_400", 400}, {ExchangeDiamondNum::Standard_500, "Standard_500", 500},
      {ExchangeDiamondNum::Standard_600, "Standard_600", 600}};
  // Each value goes through all the conversions: 50 dollars costs 1000 diamonds, and both the name
  // "Standard_50" and the number 50 lead back to the same enumerator.
  for (const Case& c : cases) {
    EXPECT_EQ(FaceValue(c.num), c.dollars);
    EXPECT_EQ(DiamondsRequired(c.num), c.dollars * 20);
    EXPECT_EQ(ParseExchangeDiamondNum(c.name), c.num);
    EXPECT_EQ(DiamondNumFromValue(c.dollars), c.num);
  }
  // A value between two denominations gives no result and is not rounded to a neighbour.
  EXPECT_EQ(DiamondNumFromValue(75), std::nullopt);
  EXPECT_EQ(ParseExchangeDiamondNum("Standard_75"), std::nullopt);
}

}  // namespace
}  // namespace dg::testing
