// The cash-out as a player walks it in the whole game scene: the headless driver plays the
// scripts in tests/scripts/cashout against scene 1 and draws every `shot` offscreen.
// Screenshots go to $DG_CASHOUT_SHOTS when it is set (docs/cashout keeps a selection, see
// its README), else to a temporary folder that is removed afterwards.
#include <string>

#include "platform/drivers/store/key_value_store.h"
#include "platform/time/date_time.h"
#include "services/cash_out_switch.h"
#include "services/exchange_record.h"
#include "services/game_service.h"
#include "services/stored_keys.h"
#include "support/scene_walkthrough.h"

namespace dg::testing {
namespace {

class CashoutWalkthrough : public SceneWalkthrough {
 protected:
  CashoutWalkthrough() : SceneWalkthrough("cashout", "DG_CASHOUT_SHOTS") {}
};

TEST_F(CashoutWalkthrough, PaypalTierFromTheListThroughConfirmationToTheHistory) {
  store().SetFloat(stored_key::kPaypal, 1250.0f);
  store().SetInt(stored_key::kDiamond, 2600);
  store().SetString(stored_key::kNoviceRewards, DateTime::UtcNow().AddDays(1).ToStoredText());
  EXPECT_EQ(Play("paypal_tier"), "");
  EXPECT_FLOAT_EQ(store().GetFloat(stored_key::kPaypal), 50.0f);
  EXPECT_EQ(store().GetInt(stored_key::kExchangeRecord), 2);
}

TEST_F(CashoutWalkthrough, GiftCardFromThePrizeListThroughConfirmationToTheHistory) {
  store().SetFloat(stored_key::kPaypal, 12.5f);
  store().SetInt(stored_key::kDiamond, 2600);
  store().SetString(stored_key::kNoviceRewardsState, stored_key::kNoviceStateSuccess);
  EXPECT_EQ(Play("gift_card"), "");
  EXPECT_EQ(store().GetInt(stored_key::kDiamond), 600);
  const ExchangeRecordFields card = exchange_record::Split(store().GetString(stored_key::ExchangeRecordEntry(0)));
  ASSERT_EQ(card.size(), 5u);
  EXPECT_EQ(card[exchange_record::kType], "Amazon");
  EXPECT_EQ(card[exchange_record::kAmount], "100");
  EXPECT_EQ(card[exchange_record::kState], "Pending");
}

// The server has switched cash-out off: the store's gift cards stay, and nothing on their
// way shows dollars or opens the PayPal list.
TEST_F(CashoutWalkthrough, WithCashOutSwitchedOffTheStoreShowsNoDollarsAndLeadsToNoPaypalOrder) {
  CashOutSwitch::Set(false);
  store().SetFloat(stored_key::kPaypal, 250.0f);
  store().SetInt(stored_key::kDiamond, 2600);
  store().SetString(stored_key::kNoviceRewardsState, stored_key::kNoviceStateSuccess);
  EXPECT_EQ(Play("switch_off_store"), "");
  EXPECT_FLOAT_EQ(store().GetFloat(stored_key::kPaypal), 250.0f);
  ASSERT_EQ(store().GetInt(stored_key::kExchangeRecord), 1);
  EXPECT_EQ(exchange_record::Split(store().GetString(stored_key::ExchangeRecordEntry(0)))[exchange_record::kType],
            "Amazon");
}

TEST_F(CashoutWalkthrough, EveryLookOfARedeemRow) {
  store().SetFloat(stored_key::kPaypal, 30.0f);
  store().SetInt(stored_key::kDiamond, 150);
  store().SetString(stored_key::kNoviceRewardsState, stored_key::kNoviceStateSuccess);
  const DateTime now = DateTime::UtcNow();
  const ExchangeRecordFields orders[] = {
      exchange_record::Make(now, ExchangeType::Paypal, 200, PaypalExchangeState::Processing, 0),
      exchange_record::Make(now, ExchangeType::Paypal, 300, PaypalExchangeState::Success, 150),
      exchange_record::Make(now, ExchangeType::Paypal, 400, PaypalExchangeState::Pending, 37)};
  store().SetInt(stored_key::kExchangeRecord, 3);
  for (int i = 0; i < 3; ++i) store().SetString(stored_key::ExchangeRecordEntry(i), exchange_record::Join(orders[i]));
  EXPECT_EQ(Play("order_states"), "");
  EXPECT_FLOAT_EQ(store().GetFloat(stored_key::kPaypal), 230.0f);
}

}  // namespace
}  // namespace dg::testing
