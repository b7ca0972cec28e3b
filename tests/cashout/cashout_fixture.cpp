/*
 * Builds the scene the cash-out tests run in and gives them short ways to drive it: open a panel,
 * type addresses, set the wallet, edit the withdrawal records. The helpers act on the live
 * singletons, so a balance or record set here is the one the panels work with. StoredRecords reads
 * the key-value store instead, which lets a test compare what was saved with the list in memory. A
 * missing row throws, while a missing confirmation or tip comes back as an empty value.
 */
#include "cashout/cashout_fixture.h"

#include "cashout/redeem_confirm_panel.h"

#include <stdexcept>

#include "cashout/paypal_exchange_item.h"
#include "panels/tip_panel.h"
#include "panels/panel_manager.h"
#include "platform/engine/resources.h"
#include "platform/drivers/store/key_value_store.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/input_field.h"
#include "platform/engine/ui/slider.h"
#include "platform/engine/ui/text.h"
#include "services/game_service.h"
#include "services/player_service.h"
#include "services/stored_keys.h"
#include "services/withdrawal_records.h"

namespace dg::testing {
CashoutTest::CashoutTest(bool withAds) {
  // hostServices keeps a pointer into the optional member, so resetting `ads` while the services
  // are in use would leave that pointer dangling.
  if (withAds) hostServices.ads = &ads.emplace();
  canvas = world().CreateObject("Canvas");
  Stretch(canvas);
  Stretch(world().CreateObject("SubPanels", canvas));
  GameObject* tip = Instantiate("Prefabs/UI/TipPanel", canvas);
  // Hidden from the start, so that Tip() reads as empty until a panel really shows a message.
  if (tip) tip->SetActive(false);
  Step();
}

PanelManager& CashoutTest::ui() { return *PanelManager::Instance(); }

void CashoutTest::Open(UIPanelType type, const PanelInput& input) {
  ui().PushPanel(type, input);
  Step();
}

RedeemChoice CashoutTest::Chosen() {
  auto* confirm = dynamic_cast<RedeemConfirmPanel*>(ui().GetPanel(UIPanelType::RedeemConfirmPanel));
  // With no confirmation loaded this is a default-made choice, so the caller's comparison fails
  // instead of the test crashing.
  return confirm ? confirm->input() : RedeemChoice{};
}

bool CashoutTest::IsOpen(UIPanelType type) { return ui().IsOpen(type); }

PaypalExchangeItem& CashoutTest::Row(const std::string& name) {
  GameObject* o = Find(kRows + name);
  PaypalExchangeItem* row = o ? o->GetComponent<PaypalExchangeItem>() : nullptr;
  if (!row) throw std::runtime_error("no redeem row " + name);
  return *row;
}

// The suffix lags the tier: 200 has none, 300 to 600 carry (1) to (4), so 400 gives
// "PaypalExchangeItem (2)", and 1000 is the novice row. Another value throws here rather than
// failing later as an unknown path.
std::string CashoutTest::RowPath(int value) {
  switch (value) {
    case 200: return kRows + "PaypalExchangeItem";
    case 300: return kRows + "PaypalExchangeItem (1)";
    case 400: return kRows + "PaypalExchangeItem (2)";
    case 500: return kRows + "PaypalExchangeItem (3)";
    case 600: return kRows + "PaypalExchangeItem (4)";
    case 1000: return kNoviceRow;
  }
  throw std::runtime_error("no redeem row for " + std::to_string(value));
}

Slider& CashoutTest::SliderAt(std::string_view path) { return ComponentAt<Slider>(path, "slider"); }

std::string CashoutTest::Tip() {
  TipPanel* tip = ui().tipPanel();
  if (!tip || !tip->gameObject().activeInHierarchy() || !tip->_txtContent) return {};
  return tip->_txtContent->text();
}

float CashoutTest::paypal() { return PlayerService::Instance()->PaypalNum(); }
int CashoutTest::diamonds() { return PlayerService::Instance()->DiamondNum(); }
void CashoutTest::SetPaypal(float dollars) { PlayerService::Instance()->SetPaypalNum(dollars); }
void CashoutTest::SetDiamonds(int n) { PlayerService::Instance()->SetDiamondNum(n); }

void CashoutTest::AddRecord(ExchangeType type, int amount, PaypalExchangeState state, int videos) {
  AddRecordFields(exchange_record::Make(DateTime::UtcNow(), type, amount, state, videos));
}

void CashoutTest::AddRecordFields(ExchangeRecordFields fields) {
  WithdrawalRecords* records = WithdrawalRecords::Instance();
  // The list is copied, extended and handed back whole, because Restore replaces all records.
  std::vector<ExchangeRecordFields> list = records->Records();
  list.push_back(std::move(fields));
  records->Restore(std::move(list));
}

void CashoutTest::ClearRecords() { WithdrawalRecords::Instance()->Restore({}); }

std::vector<ExchangeRecordFields> CashoutTest::StoredRecords() {
  std::vector<ExchangeRecordFields> out;
  // The stored count bounds the read, and a missing count means no records; an entry left beyond
  // the count is not returned.
  int n = store().GetInt(stored_key::kExchangeRecord, 0);
  for (int i = 0; i < n; ++i)
    out.push_back(exchange_record::Split(store().GetString(stored_key::ExchangeRecordEntry(i))));
  return out;
}

const std::vector<ExchangeRecordFields>& CashoutTest::Records() { return WithdrawalRecords::Instance()->Records(); }

// The confirmation must have been opened before, so that its inputs exist, but it may be closed
// again by now.
void CashoutTest::TypeEmails(const std::string& first, const std::string& second) {
  Find(kConfirm + "/BG/EmailInputField1")->GetComponent<InputField>()->SetText(first);
  Find(kConfirm + "/BG/EmailInputField2")->GetComponent<InputField>()->SetText(second);
}

}  // namespace dg::testing
