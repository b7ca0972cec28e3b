// A crash never takes money without the record it pays for, nor gives money back without
// the state change that causes it: each pair commits as one store batch. A child process
// is killed at the moment the wallet has changed and the pair is not yet complete; the
// store read afterwards must hold both halves or neither.
#include <string>

#include "cashout/cashout_fixture.h"
#include "cashout/exchange_order.h"
#include "panels/panel_manager.h"
#include "platform/host/host.h"
#include "platform/drivers/store/key_value_store.h"
#include "services/withdrawal_order.h"
#include "services/game_service.h"
#include "services/player_service.h"
#include "services/stored_keys.h"

namespace dg::testing {
namespace {

class CashoutCrashTest : public CashoutTest {
 protected:
  CashoutCrashTest() : CashoutTest(/*withAds=*/false) {}

  std::string StoredState(KeyValueStore& disk) {
    return exchange_record::Split(disk.GetString(stored_key::ExchangeRecordEntry(0)))[exchange_record::kState];
  }

  void Seed(float dollars, int gems) {
    SetPaypal(dollars);
    SetDiamonds(gems);
  }
};

TEST_F(CashoutCrashTest, KilledBetweenChargeAndRecordLeavesNeither) {
  Seed(250, 3000);
  struct Case {
    const char* what;
    ExchangeType type;
    int value;
  } cases[] = {
      {"a PayPal tier", ExchangeType::Paypal, 200},
      {"a gift card", ExchangeType::Amazon, 100},
      {"the value 1000 in diamonds", ExchangeType::Paypal, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const exchange_order::Amount price = exchange_order::Price(c.type, c.value);
    ASSERT_EQ(KilledAtWalletChange(
                  price.currency == exchange_order::Currency::Dollars ? WalletValue::Dollars : WalletValue::Diamonds,
                  [&] { withdrawal_order::Place(c.type, c.value, price); }),
              "");
    auto disk = OnDisk();
    EXPECT_FLOAT_EQ(disk->GetFloat(stored_key::kPaypal, -1), 250.0f);
    EXPECT_EQ(disk->GetInt(stored_key::kDiamond, -1), 3000);
    EXPECT_EQ(disk->GetInt(stored_key::kExchangeRecord, 0), 0);
    EXPECT_FALSE(disk->HasKey(stored_key::ExchangeRecordEntry(0)));
    EXPECT_FALSE(disk->HasKey(stored_key::kNoviceRewardsState));
  }
  // And without the crash both halves are there.
  withdrawal_order::Place(ExchangeType::Paypal, 200, exchange_order::Price(ExchangeType::Paypal, 200));
  auto disk = OnDisk();
  EXPECT_FLOAT_EQ(disk->GetFloat(stored_key::kPaypal, -1), 50.0f);
  EXPECT_EQ(disk->GetInt(stored_key::kExchangeRecord, 0), 1);
}

TEST_F(CashoutCrashTest, KilledDuringTheNoviceCashOutLeavesNeither) {
  Seed(1000, 0);
  store().SetString(stored_key::kEmail, "player@example.com");
  store().SetString(stored_key::kNoviceRewards, DateTime::UtcNow().AddDays(1).ToStoredText());
  Open(UIPanelType::NoviceRedeem);
  ASSERT_TRUE(Press(kNovice + "/BG/Confirm"));
  ASSERT_TRUE(Shown(kNovice + "/SubPanelTwo"));
  ASSERT_EQ(KilledAtWalletChange(WalletValue::Dollars, [&] { Press(kNovice + "/SubPanelTwo/Card/CashOut"); }), "");
  auto disk = OnDisk();
  EXPECT_FLOAT_EQ(disk->GetFloat(stored_key::kPaypal, -1), 1000.0f);
  EXPECT_EQ(disk->GetInt(stored_key::kExchangeRecord, 0), 0);
  EXPECT_EQ(disk->GetString(stored_key::kNoviceRewardsState), "");
}

// The row's own decisions: the refund of a failed order, and the diamonds a processing
// order takes, each with the state it moves the record to.
TEST_F(CashoutCrashTest, KilledBetweenAWalletChangeAndTheOrdersNewStateLeavesNeither) {
  struct Case {
    const char* what;
    PaypalExchangeState state;
    int videos;
    double days;
    bool dollars;
  } cases[] = {
      {"refund of a failed pending order", PaypalExchangeState::Pending, 99, 8, true},
      {"refund of a failed processing order", PaypalExchangeState::Processing, 0, 3, true},
      {"diamonds of a processing order", PaypalExchangeState::Processing, 0, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearRecords();
    Seed(40, c.dollars ? 10 : 500);
    AddRecord(ExchangeType::Paypal, 200, c.state, c.videos);
    Open(UIPanelType::Redeem);
    AdvanceWallDays(c.days);
    ASSERT_EQ(KilledAtWalletChange(c.dollars ? WalletValue::Dollars : WalletValue::Diamonds, [&] { Step(); }), "");
    auto disk = OnDisk();
    EXPECT_FLOAT_EQ(disk->GetFloat(stored_key::kPaypal, -1), 40.0f);
    EXPECT_EQ(disk->GetInt(stored_key::kDiamond, -1), c.dollars ? 10 : 500);
    EXPECT_EQ(disk->GetInt(stored_key::kExchangeRecord, 0), 1);
    EXPECT_EQ(StoredState(*disk), PaypalExchangeStateName(c.state));
    ui().PopPanel(UIPanelType::Redeem);
    AdvanceWallDays(-c.days);
  }
}

}  // namespace
}  // namespace dg::testing
