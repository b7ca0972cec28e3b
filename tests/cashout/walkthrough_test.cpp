// The cash-out as a player walks it in the whole game scene: the headless driver plays the
// scripts in tests/scripts/cashout against scene 1 and draws every `shot` offscreen.
// Screenshots go to $DG_CASHOUT_SHOTS when it is set (docs/cashout keeps a selection, see
// its README), else to a temporary folder that is removed afterwards.
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "diamondgrove/driver.h"
#include "diamondgrove/script.h"
#include "platform/ads/scripted_ad_sdk.h"
#include "platform/log/log.h"
#include "platform/render/renderer.h"
#include "platform/render/sdl_session.h"
#include "platform/store/key_value_store.h"
#include "services/exchange_record.h"
#include "services/stored_keys.h"
#include "support/game_test.h"

namespace dg::testing {
namespace {

class CashoutWalkthrough : public GameTest {
 protected:
  CashoutWalkthrough() { hostServices.ads = &ads; }

  // Plays tests/scripts/cashout/<name>.dgs on scene 1; "" when it passed.
  std::string Play(const std::string& name) {
    const std::string file = std::string(DG_SOURCE_DIR) + "/tests/scripts/cashout/" + name + ".dgs";
    std::ifstream in(file);
    if (!in) return "cannot read " + file;
    std::stringstream text;
    text << in.rdbuf();
    Script script;
    std::string error;
    if (!ParseScript(text.str(), file, script, &error)) return error;

    if (!session_.ok()) return "no offscreen SDL: " + session_.error();
    std::unique_ptr<Renderer> renderer = Renderer::Create(RendererOptions{}, &error);
    if (!renderer) return "no offscreen renderer: " + error;

    LoadScene(1);
    DriverHooks hooks;
    const char* shots = std::getenv("DG_CASHOUT_SHOTS");
    hooks.screenshotDir = shots && *shots ? std::string(shots) : shotFolder_.path();
    hooks.saveShot = [&](const std::string& path, std::string* why) {
      renderer->Draw(world(), true);
      return renderer->SavePng(path, why);
    };
    hooks.clock = &wallClock;
    hooks.store = &store();
    hooks.log = &log_;
    Driver driver(world(), hooks);
    DriverResult result = driver.Run(script);
    return result.ok ? std::string() : result.message;
  }

  ScriptedAdSdk ads;
  LogCapture log_;
  TempDataFolder shotFolder_;
  SdlSession session_{true};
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
  EXPECT_EQ(store().GetInt(stored_key::kDiamond), 2500);
  const ExchangeRecordFields card = exchange_record::Split(store().GetString(stored_key::ExchangeRecordEntry(0)));
  ASSERT_EQ(card.size(), 5u);
  EXPECT_EQ(card[exchange_record::kType], "Amazon");
  EXPECT_EQ(card[exchange_record::kAmount], "100");
  EXPECT_EQ(card[exchange_record::kState], "Pending");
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
